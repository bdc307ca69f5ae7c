#pragma once
// Run-time type information of the component model: classes with their name, parent class
// and factory, the published properties of each class (declaration order, base class
// first), its published methods (event handlers found by name) and published fields (the
// component pointers a form sets when its children are read), and the registry of classes
// by name that the form reader creates components from.
//
// A class declares its information once, in a function-local static built with
// TClassBuilder (ClassBuilder.h); nothing here runs before main.

#include <any>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"

namespace components {

class TObject;
class TPersistent;
class TComponent;
class TClassInfo;

// A class reference.
using TClass = const TClassInfo*;

enum class TPropKind {
  Integer,      // any integer; may have named constants (colours, charsets)
  String,       // an 8-bit text
  Boolean,      // False / True
  Enumeration,  // an ordinal with its identifiers
  Set,          // a set of an enumeration's values, as a bit mask
  Strings,      // a string list object (rtl::TStrings)
  Persistent,   // another persistent object, streamed through its own properties
  Component,    // a reference to a component, streamed by name
  Event,        // a handler bound to a published method of the root
};

std::string_view PropKindName(TPropKind kind);

// A published method of one instance, ready to be assigned to an event of the same signature.
struct TMethodBinding {
  std::string Name;
  std::any Handler;  // std::function<void(Args...)> of the method's parameter list
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind{};
  TClass PropClass = nullptr;                              // Persistent and Component: the value's class
  std::vector<std::string> Identifiers;                    // Enumeration and Set: names by ordinal
  std::vector<std::pair<std::string, int64_t>> Constants;  // Integer: named values
  std::optional<int64_t> Default;                          // an ordinal equal to it is not stored
  int64_t MinValue = INT64_MIN;                            // Integer: the range of the C++ type behind it
  int64_t MaxValue = INT64_MAX;
  bool Stored = true;  // false: never written (Name)

  // Accessors; only those of the kind's family are set, and a setter is empty for a read-only
  // property. Ordinals (Integer, Boolean, Enumeration, Set) travel as int64_t.
  std::function<int64_t(const TObject&)> GetOrd;
  std::function<void(TObject&, int64_t)> SetOrd;
  std::function<std::string(const TObject&)> GetStr;
  std::function<void(TObject&, const std::string&)> SetStr;
  std::function<TObject*(const TObject&)> GetObj;  // Persistent and Component
  std::function<void(TObject&, TObject*)> SetObj;  // raises rtl::EConvertError for a value of another class
  std::function<rtl::TStrings*(const TObject&)> GetStrings;
  std::function<void(TObject&, const rtl::TStrings*)> SetStrings;  // copies the lines
  std::function<bool(const TObject&)> EventAssigned;
  std::function<std::string(const TObject&)> EventMethodName;
  // Binds (or with nullptr clears) the handler; false when the method's signature differs.
  std::function<bool(TObject&, const TMethodBinding*)> SetEvent;

  bool IsOrdinal() const;
  bool HasReader() const;
  bool HasWriter() const;
  // The ordinal of an identifier (enumeration element or integer constant), ignoring case.
  std::optional<int64_t> IdentToOrd(std::string_view ident) const;
  // The identifier of an enumeration ordinal or integer constant, if it has one.
  std::optional<std::string> OrdToIdent(int64_t value) const;
};

struct TMethodInfo {
  std::string Name;
  std::type_index Signature = typeid(void);  // the std::function type the binding holds
  std::function<std::any(TObject&)> Bind;
};

struct TFieldInfo {
  std::string Name;
  TClass FieldClass = nullptr;
  std::function<void(TObject&, TComponent*)> Set;  // nullptr clears
  std::function<TComponent*(const TObject&)> Get;
};

class TClassInfo {
 public:
  using Factory = std::function<TComponent*(TComponent* owner)>;

  TClassInfo(std::string name, TClass parent, Factory factory, std::vector<TPropInfo> props,
             std::vector<TMethodInfo> methods, std::vector<TFieldInfo> fields);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const std::string& ClassName() const { return name_; }
  TClass ClassParent() const { return parent_; }
  // True for this class and every class derived from `other`.
  bool InheritsFrom(TClass other) const;
  // Creates a component of this class owned by `owner`; empty for classes that cannot be
  // created by name (abstract ones, non-components).
  const Factory& Creator() const { return factory_; }

  // All published properties, the base class's first, each class's in declaration order.
  const std::vector<const TPropInfo*>& Properties() const { return all_; }
  const std::vector<TPropInfo>& OwnProperties() const { return own_; }
  // Looks a property, method or field up by name, ignoring letter case, here and in the bases.
  const TPropInfo* FindProperty(std::string_view name) const;
  const TMethodInfo* FindMethod(std::string_view name) const;
  const TFieldInfo* FindField(std::string_view name) const;

 private:
  std::string name_;
  TClass parent_;
  Factory factory_;
  std::vector<TPropInfo> own_;
  std::vector<TMethodInfo> methods_;
  std::vector<TFieldInfo> fields_;
  std::vector<const TPropInfo*> all_;
};

// Declares the class-information accessors of a class derived from TObject. The body of
// StaticClass() goes in the class's source file (see ClassBuilder.h).
#define FW_CLASS(Self)                              \
 public:                                            \
  static ::components::TClass StaticClass();        \
  ::components::TClass ClassType() const override { \
    return StaticClass();                           \
  }                                                 \
                                                    \
 private:

// The root of every class that has class information. It is a runtime-layer object, so a
// component can hang on a string list row.
class TObject : public rtl::TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  ~TObject() override;

  static TClass StaticClass();
  virtual TClass ClassType() const;
  std::string ClassName() const override { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }
};

// Registry of the classes the form reader may create by name. Registering a class again,
// or a class whose name is taken by the same class, does nothing.
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
// The registered class of that name (letter case ignored), or nullptr.
TClass GetClass(std::string_view name);
// As GetClass, but raises rtl::EReadError "Class %s not found".
TClass FindClass(std::string_view name);

// ASCII comparison without regard to letter case, as identifiers are matched.
bool SameText(std::string_view a, std::string_view b);
// True for a Pascal identifier: a letter or "_", then letters, digits and "_".
bool IsValidIdent(std::string_view name);

}  // namespace components

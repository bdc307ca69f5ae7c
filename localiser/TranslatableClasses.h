#pragma once
// What a localiser translates: the registry of translatable classes (which published
// properties of a class hold translatable text) and the list of a window's components
// that take part, with the captures the first language switch hangs on it.
//
// The registry is ordered so that the first registration an object belongs to is the most
// specific one: a class is inserted in front of its nearest registered ancestor, and a
// class without a registered ancestor is appended.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/Persistent.h"
#include "platform/components/TypeInfo.h"
#include "platform/rtl/Classes.h"

namespace streaming {
class TReader;
class TWriter;
}  // namespace streaming

// One registration: a class and the names of its translatable properties, in the order
// and letter case given.
class TRegObj : public rtl::TObject {
 public:
  std::string ClassName() const override { return "TRegObj"; }

  components::TClass ClassRef = nullptr;
  std::unique_ptr<rtl::TStringList> PropNames = std::make_unique<rtl::TStringList>();
};

// Upper-cased class name -> owned TRegObj; unsorted, order significant.
class TClassRegistry : public rtl::TStringList {
 public:
  ~TClassRegistry() override;
  std::string ClassName() const override { return "TClassRegistry"; }

  void Delete(int index) override;
  void Clear() override;
  // Releases the registration the row held before.
  void PutObject(int index, rtl::TObject* object) override;

  TRegObj* Registration(int index) const;
};

// Null outside the unit's start and exit.
extern TClassRegistry* ClassRegistry;
void CreateClassRegistry();
void ReleaseClassRegistry();

// Adds AClass, or replaces the property names of its registration (not merged).
void RegisterTranslatable(components::TClass AClass, const std::vector<std::string>& Names);
// The defaults every window relies on, in their fixed order.
void RegisterDefaultClasses();
// Row of the first registration Obj belongs to; -1 for none, no object or an empty registry.
int FindRegistration(const components::TObject* Obj);

class TLanguageItem;

// The texts of one captured property, one row per text ("0", "1", ... in line order), each
// pointing to the dictionary entry whose main-language text equals the captured text, or
// to nothing. The entries belong to their dictionary.
class TPropertyItems : public rtl::TStringList {
 public:
  std::string ClassName() const override { return "TPropertyItems"; }
  TLanguageItem* Item(int index) const;
};

// The capture of one component: one row per captured property (its name as reflection
// reports it), each owning its TPropertyItems.
class TComponentCapture : public rtl::TStringList {
 public:
  ~TComponentCapture() override;
  std::string ClassName() const override { return "TComponentCapture"; }
  int AddItems(const std::string& propName, std::unique_ptr<TPropertyItems> items);
  TPropertyItems* Items(int index) const;
  // Points every row that refers to an entry of entryBelongs to nothing.
  template <class Pred>
  void DropEntries(Pred entryBelongs) const;
};

// The names of the components a localiser translates (matched without regard to letter
// case). From the first language switch on, row i carries the capture of its component,
// owned by the list: deleting a row, clearing the list or attaching another capture
// releases the one held. In form files the names travel as the property "OneComponent".
class TListComponents : public rtl::TStringList, public components::TPersistent {
  FW_CLASS(TListComponents)
 public:
  TListComponents() = default;
  ~TListComponents() override;
  std::string ClassName() const override { return "TListComponents"; }

  void Delete(int index) override;
  void Clear() override;
  void PutObject(int index, rtl::TObject* object) override;
  // Takes the names of source, without its captures.
  void AssignNames(const rtl::TStrings& source);

  TComponentCapture* Capture(int index) const;

  void ReadComponents(streaming::TReader& Reader);
  void WriteComponents(streaming::TWriter& Writer);
  // Defines "OneComponent", which always has data (an empty list is written too).
  void DefineProperties(components::TFiler& Filer) override;
};

template <class Pred>
void TComponentCapture::DropEntries(Pred entryBelongs) const {
  for (int p = 0; p < Count(); ++p) {
    TPropertyItems* items = Items(p);
    if (!items) continue;
    for (int r = 0; r < items->Count(); ++r)
      if (TLanguageItem* item = items->Item(r); item && entryBelongs(item)) items->SetObjects(r, nullptr);
  }
}

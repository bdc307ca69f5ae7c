#pragma once
// TClassBuilder: how a class declares its class information, in its source file:
//
//     TClass TButton::StaticClass() {
//       static const TClassInfo info =
//           TClassBuilder<TButton>("TButton", TButtonControl::StaticClass())
//               .Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false)
//               .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0)
//               .Property("OnClick", &TButton::OnClick)          // an event field
//               .Build();
//       return &info;
//     }
//
// A property takes a getter and a setter (member functions, or any callable taking the
// object), a getter and nullptr (read-only), or a data member (read and written directly).
// The kind follows from the value type: bool, std::string, an enumeration (identifiers from
// its EnumIdentifiers), TSet<E>, another integer, a pointer to rtl::TStrings, to a TComponent
// or to another TPersistent, or a TEvent<...> member. A form class adds its published
// fields (.Field) and the handlers its form file binds by name (.Method). A component
// class that can be constructed from its owner gets a factory, so the form reader can
// create it by name once it is registered.

#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/components/Events.h"
#include "platform/components/Sets.h"
#include "platform/components/TypeInfo.h"
#include "platform/rtl/Exceptions.h"

namespace components {

namespace detail {

template <class V>
struct SetTraits : std::false_type {};
template <class E>
struct SetTraits<TSet<E>> : std::true_type {
  using Enum = E;
};
template <class V>
struct EventTraits : std::false_type {};
template <class... A>
struct EventTraits<TEvent<A...>> : std::true_type {};

template <class V>
constexpr TPropKind KindOf() {
  if constexpr (std::is_same_v<V, bool>) {
    return TPropKind::Boolean;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return TPropKind::String;
  } else if constexpr (std::is_enum_v<V>) {
    return TPropKind::Enumeration;
  } else if constexpr (SetTraits<V>::value) {
    return TPropKind::Set;
  } else if constexpr (std::is_integral_v<V>) {
    return TPropKind::Integer;
  } else if constexpr (EventTraits<V>::value) {
    return TPropKind::Event;
  } else if constexpr (std::is_pointer_v<V>) {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    if constexpr (std::is_base_of_v<rtl::TStrings, P>) {
      return TPropKind::Strings;
    } else if constexpr (std::is_base_of_v<TComponent, P>) {
      return TPropKind::Component;
    } else {
      static_assert(std::is_base_of_v<TPersistent, P>,
                    "an object property must point to a persistent object");
      return TPropKind::Persistent;
    }
  } else {
    static_assert(!sizeof(V*), "this type cannot be a published property");
  }
}

template <class E>
std::vector<std::string> IdentifiersOf() {
  std::vector<std::string> names;
  for (auto s : EnumIdentifiers(E{})) names.emplace_back(s);
  return names;
}

}  // namespace detail

template <class T>
class TClassBuilder {
 public:
  TClassBuilder(std::string name, TClass parent) : name_(std::move(name)), parent_(parent) {
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent*>) {
      factory_ = [](TComponent* owner) -> TComponent* { return new T(owner); };
    }
  }

  // A property read and written by getter and setter (setter nullptr: read-only).
  template <class G, class S>
  TClassBuilder& Property(std::string name, G get, S set) {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    TPropInfo p;
    p.Name = std::move(name);
    fill<V>(p, get, set);
    props_.push_back(std::move(p));
    return *this;
  }

  // A property that is a data member of the class (events are always declared this way).
  template <class C, class V>
  TClassBuilder& Property(std::string name, V C::*field) {
    static_assert(std::is_base_of_v<C, T>);
    TPropInfo p;
    p.Name = std::move(name);
    if constexpr (detail::EventTraits<V>::value) {
      p.Kind = TPropKind::Event;
      p.EventAssigned = [field](const TObject& o) { return (self(o).*field).Assigned(); };
      p.EventMethodName = [field](const TObject& o) { return (self(o).*field).MethodName(); };
      p.SetEvent = [field](TObject& o, const TMethodBinding* b) {
        V& ev = self(o).*field;
        if (!b) {
          ev = nullptr;
          return true;
        }
        auto* fn = std::any_cast<typename V::Handler>(&b->Handler);
        if (!fn) return false;
        ev.Bind(b->Name, *fn);
        return true;
      };
    } else {
      fill<V>(p, field, [field](T& o, const V& v) { o.*field = v; });
    }
    props_.push_back(std::move(p));
    return *this;
  }

  // The last property is not stored when its ordinal value equals v.
  TClassBuilder& Default(int64_t v) {
    props_.back().Default = v;
    return *this;
  }
  // The last property is never written (it is streamed another way).
  TClassBuilder& NotStored() {
    props_.back().Stored = false;
    return *this;
  }
  // Names for values of the last (integer) property, used in text forms: clBtnFace.
  TClassBuilder& Constants(std::vector<std::pair<std::string, int64_t>> names) {
    props_.back().Constants = std::move(names);
    return *this;
  }

  // A published method that form files bind events to by name.
  template <class C, class... A>
  TClassBuilder& Method(std::string name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    using Fn = std::function<void(A...)>;
    TMethodInfo m;
    m.Name = std::move(name);
    m.Signature = typeid(Fn);
    m.Bind = [method](TObject& o) -> std::any {
      T* obj = &self(o);
      return Fn([obj, method](A... args) { (obj->*method)(std::forward<A>(args)...); });
    };
    methods_.push_back(std::move(m));
    return *this;
  }

  // A published field: the form reader points it at the owned component of that name.
  template <class C, class F>
  TClassBuilder& Field(std::string name, F* C::*field) {
    static_assert(std::is_base_of_v<C, T>);
    TFieldInfo f;
    f.Name = std::move(name);
    f.FieldClass = F::StaticClass();
    f.Set = [field](TObject& o, TComponent* c) { self(o).*field = c ? dynamic_cast<F*>(c) : nullptr; };
    f.Get = [field](const TObject& o) -> TComponent* { return self(o).*field; };
    fields_.push_back(std::move(f));
    return *this;
  }

  TClassInfo Build() {
    return TClassInfo(std::move(name_), parent_, std::move(factory_), std::move(props_), std::move(methods_),
                      std::move(fields_));
  }

 private:
  static T& self(TObject& o) { return static_cast<T&>(o); }
  static const T& self(const TObject& o) { return static_cast<const T&>(o); }

  template <class V, class G, class S>
  static void fill(TPropInfo& p, G get, S set) {
    constexpr TPropKind kind = detail::KindOf<V>();
    constexpr bool writable = !std::is_same_v<S, std::nullptr_t>;
    p.Kind = kind;
    if constexpr (kind == TPropKind::Boolean) {
      p.GetOrd = [get](const TObject& o) -> int64_t { return std::invoke(get, self(o)) ? 1 : 0; };
      if constexpr (writable) p.SetOrd = [set](TObject& o, int64_t v) { std::invoke(set, self(o), v != 0); };
    } else if constexpr (kind == TPropKind::Integer || kind == TPropKind::Enumeration) {
      if constexpr (kind == TPropKind::Enumeration) {
        p.Identifiers = detail::IdentifiersOf<V>();
      } else if constexpr (sizeof(V) < sizeof(int64_t) || std::is_signed_v<V>) {
        p.MinValue = static_cast<int64_t>(std::numeric_limits<V>::min());
        p.MaxValue = static_cast<int64_t>(std::numeric_limits<V>::max());
      }
      p.GetOrd = [get](const TObject& o) -> int64_t {
        return static_cast<int64_t>(std::invoke(get, self(o)));
      };
      if constexpr (writable)
        p.SetOrd = [set](TObject& o, int64_t v) { std::invoke(set, self(o), static_cast<V>(v)); };
    } else if constexpr (kind == TPropKind::Set) {
      p.Identifiers = detail::IdentifiersOf<typename detail::SetTraits<V>::Enum>();
      p.GetOrd = [get](const TObject& o) -> int64_t {
        return static_cast<int64_t>(static_cast<V>(std::invoke(get, self(o))).Mask());
      };
      if constexpr (writable)
        p.SetOrd = [set](TObject& o, int64_t v) {
          std::invoke(set, self(o), V::FromMask(static_cast<uint64_t>(v)));
        };
    } else if constexpr (kind == TPropKind::String) {
      p.GetStr = [get](const TObject& o) -> std::string { return std::invoke(get, self(o)); };
      if constexpr (writable)
        p.SetStr = [set](TObject& o, const std::string& v) { std::invoke(set, self(o), v); };
    } else if constexpr (kind == TPropKind::Strings) {
      p.GetStrings = [get](const TObject& o) -> rtl::TStrings* { return std::invoke(get, self(o)); };
      if constexpr (writable)
        p.SetStrings = [set](TObject& o, const rtl::TStrings* v) { std::invoke(set, self(o), v); };
    } else if constexpr (kind == TPropKind::Persistent || kind == TPropKind::Component) {
      using P = std::remove_cv_t<std::remove_pointer_t<V>>;
      p.PropClass = P::StaticClass();
      p.GetObj = [get](const TObject& o) -> TObject* { return std::invoke(get, self(o)); };
      if constexpr (writable) {
        p.SetObj = [set, name = p.Name](TObject& o, TObject* v) {
          P* pv = v ? dynamic_cast<P*>(v) : nullptr;
          if (v && !pv)
            throw rtl::EConvertError("Cannot assign a " + v->ClassName() + " to the property " + name);
          std::invoke(set, self(o), pv);
        };
      }
    }
  }

  std::string name_;
  TClass parent_;
  TClassInfo::Factory factory_;
  std::vector<TPropInfo> props_;
  std::vector<TMethodInfo> methods_;
  std::vector<TFieldInfo> fields_;
};

}  // namespace components

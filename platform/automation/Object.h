#pragma once
// A late-bound automation object: its members are reached by name at run time, with
// a list of variant arguments, as a property read (Get), a property write (Put) or a
// method call (Call). Names compare without regard to letter case. An unknown name,
// the wrong kind of access, the wrong number of arguments or an argument that does not
// convert raises rtl::EOleError naming the member and the object's class.
//
// A class describes its members once, in a table built by MemberTable; Call on a
// member that is only readable reads it, because late binding does not tell a method
// call with arguments from an indexed property read.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace automation {

class Object;

// The arguments of one call, with the checks and conversions every member needs; its
// errors name the member ("Argument 2 of \"Cells\" of Worksheet: ...").
class CallArgs {
 public:
  CallArgs(const Args& values, std::string_view member, std::string_view className)
      : values_(values), member_(member), className_(className) {}

  std::size_t size() const { return values_.size(); }
  bool has(std::size_t i) const { return i < values_.size() && !values_[i].IsEmpty(); }
  const Variant& at(std::size_t i) const { return values_[i]; }
  std::int32_t Integer(std::size_t i) const;
  bool Boolean(std::size_t i) const;
  std::string String(std::size_t i) const;

  // The text that prefixes every error of this call: "\"Cells\" of Worksheet".
  std::string Where() const;
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  friend class Object;
  void Expect(std::size_t min, std::size_t max) const;
  const Args& values_;
  std::string_view member_;
  std::string_view className_;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual std::string_view ClassName() const = 0;

  // Dispatch through Members(); a forwarding object (a proxy) overrides these.
  virtual Variant Get(std::string_view name, const Args& args = {});
  virtual void Put(std::string_view name, const Args& args, const Variant& value);
  virtual Variant Call(std::string_view name, const Args& args = {});

  // The value an object converts to when it is used as a plain value (the default
  // property); objects without one raise a type mismatch.
  virtual Variant DefaultValue();

  using Getter = std::function<Variant(Object&, const CallArgs&)>;
  using Putter = std::function<void(Object&, const CallArgs&, const Variant&)>;

  struct Member {
    std::string name;
    std::size_t minArgs = 0;
    std::size_t maxArgs = 0;
    Getter get;     // property read
    Putter put;     // property write
    Getter method;  // method call
  };

 protected:
  virtual const std::vector<Member>& Members() const;
  // Runs before every member of this object; raises when the object can no longer be
  // used (its workbook closed, its application gone).
  virtual void CheckUsable() const {}

 private:
  const Member& Find(std::string_view name) const;
};

// Builds a class's member table with typed handlers:
//   static const auto table = MemberTable<Range>()
//       .Property("Value", 0, 0, &Range::GetValue, &Range::PutValue)
//       .Method("AutoFit", 0, 0, &Range::AutoFit)
//       .Build();
template <class T>
class MemberTable {
 public:
  using Read = Variant (T::*)(const CallArgs&);
  using Write = void (T::*)(const CallArgs&, const Variant&);

  MemberTable& Property(std::string name, std::size_t minArgs, std::size_t maxArgs, Read read,
                        Write write = nullptr) {
    Object::Member m{std::move(name), minArgs, maxArgs, Wrap(read), nullptr, nullptr};
    if (write) {
      m.put = [write](Object& self, const CallArgs& args, const Variant& value) {
        (static_cast<T&>(self).*write)(args, value);
      };
    }
    members_.push_back(std::move(m));
    return *this;
  }
  MemberTable& Method(std::string name, std::size_t minArgs, std::size_t maxArgs, Read call) {
    members_.push_back(Object::Member{std::move(name), minArgs, maxArgs, nullptr, nullptr, Wrap(call)});
    return *this;
  }
  std::vector<Object::Member> Build() { return std::move(members_); }

 private:
  static Object::Getter Wrap(Read read) {
    if (!read) return nullptr;
    return [read](Object& self, const CallArgs& args) { return (static_cast<T&>(self).*read)(args); };
  }
  std::vector<Object::Member> members_;
};

}  // namespace automation

/*
 * Carries out late-bound reads, writes and calls on automation objects. Each access looks the name
 * up in the class's member table, checks that the object is still usable, picks the handler for
 * the kind of access, checks the argument count and then runs the handler. CallArgs travels along
 * to convert arguments and to name member and class in errors.
 */
#include "platform/automation/Object.h"

#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"

namespace automation {

namespace {

// Folds only the letters a to z, independent of locale; bytes above 127 must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

FW_GCC12_BUG105329_BEGIN
std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}
FW_GCC12_BUG105329_END

}  // namespace

std::string CallArgs::Where() const {
  return Quoted(member_) + " of " + std::string(className_);
}

void CallArgs::Fail(const std::string& what) const {
  throw rtl::EOleError(Where() + ": " + what);
}

void CallArgs::Expect(std::size_t min, std::size_t max) const {
  std::size_t n = values_.size();
  if (n >= min && n <= max) return;
  std::string wanted = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  // Limits 1 and 1 read "takes 1 argument", 0 and 2 read "takes 0 to 2 arguments".
  Fail("takes " + wanted + (max == 1 && min == max ? " argument" : " arguments") + ", got " +
       std::to_string(n));
}

namespace {
// Adds the argument's position, counted from one, to a conversion error. The index is not checked
// here: a handler must test optional arguments with has() first, as Expect guarantees only the
// minimum.
template <class F>
auto Convert(const CallArgs& args, std::size_t i, F f) {
  try {
    return f(args.at(i));
  } catch (const rtl::EOleError& e) {
    args.Fail("argument " + std::to_string(i + 1) + ": " + e.what());
  }
}
}  // namespace

std::int32_t CallArgs::Integer(std::size_t i) const {
  return Convert(*this, i, [](const Variant& v) { return v.AsInteger(); });
}
bool CallArgs::Boolean(std::size_t i) const {
  return Convert(*this, i, [](const Variant& v) { return v.AsBoolean(); });
}
std::string CallArgs::String(std::size_t i) const {
  return Convert(*this, i, [](const Variant& v) { return v.AsString(); });
}

const std::vector<Object::Member>& Object::Members() const {
  static const std::vector<Member> none;
  return none;
}

const Object::Member& Object::Find(std::string_view name) const {
  for (const Member& m : Members())
    if (SameName(m.name, name)) return m;
  throw rtl::EOleError("Unknown name " + Quoted(name) + " for " + std::string(ClassName()));
}

Variant Object::Get(std::string_view name, const Args& args) {
  // The lookup comes before the usability check, so an unknown name is reported as such even on a
  // closed object.
  const Member& m = Find(name);
  CheckUsable();
  CallArgs call(args, m.name, ClassName());
  if (!m.get) call.Fail(m.method ? "is a method and cannot be read" : "cannot be read");
  call.Expect(m.minArgs, m.maxArgs);
  return m.get(*this, call);
}

void Object::Put(std::string_view name, const Args& args, const Variant& value) {
  const Member& m = Find(name);
  CheckUsable();
  CallArgs call(args, m.name, ClassName());
  if (!m.put) call.Fail(m.method ? "is a method and cannot be set" : "is read-only");
  // Counts only the index arguments; the value being assigned is passed separately.
  call.Expect(m.minArgs, m.maxArgs);
  m.put(*this, call, value);
}

Variant Object::Call(std::string_view name, const Args& args) {
  const Member& m = Find(name);
  CheckUsable();
  CallArgs call(args, m.name, ClassName());
  // Members without a method handler fall back to their getter, so an indexed property can be read
  // with call syntax; a write-only member fails.
  const Getter& handler = m.method ? m.method : m.get;
  if (!handler) call.Fail("is not a method");
  call.Expect(m.minArgs, m.maxArgs);
  return handler(*this, call);
}

Variant Object::DefaultValue() {
  throw rtl::EOleError("Type mismatch: " + std::string(ClassName()) + " has no default value");
}

}  // namespace automation

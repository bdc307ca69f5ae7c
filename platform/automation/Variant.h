#pragma once
// The value that crosses a late-bound call: arguments, property values and results.
// A variant is empty, an integer, a double, a Boolean, a string of bytes or a reference
// to an automation object. Conversions follow the usual automation rules: numbers and
// Booleans turn into text, numeric text turns into numbers, an object converts through
// its default value; anything else is a type mismatch (rtl::EOleError).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

class Object;
class Variant;
using Args = std::vector<Variant>;

class Variant {
 public:
  enum class Kind { Empty, Integer, Double, Boolean, String, Object };

  Variant() = default;
  Variant(int value) : value_(static_cast<std::int32_t>(value)) {}
  Variant(double value) : value_(value) {}
  Variant(bool value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::string_view value) : value_(std::string(value)) {}
  Variant(std::shared_ptr<Object> object);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsObject() const { return kind() == Kind::Object; }
  // The kind's name as messages use it: "an integer", "a string", ...
  static const char* KindName(Kind kind);

  // Conversions; each raises rtl::EOleError "Type mismatch: ..." when the value does
  // not convert. An empty variant is 0, false and the empty text.
  std::int32_t AsInteger() const;
  double AsDouble() const;
  bool AsBoolean() const;
  std::string AsString() const;
  // The object itself; "Object required" for any other kind.
  std::shared_ptr<Object> AsObject() const;

  // Late-bound calls on the object this variant holds, so chains read like the
  // calls they make: app.Get("Workbooks").Call("Add").
  Variant Get(std::string_view name, const Args& args = {}) const;
  void Put(std::string_view name, const Args& args, const Variant& value) const;
  void Put(std::string_view name, const Variant& value) const { Put(name, {}, value); }
  Variant Call(std::string_view name, const Args& args = {}) const;

  // Same kind and same value; objects compare by identity.
  bool operator==(const Variant& other) const { return value_ == other.value_; }

 private:
  std::variant<std::monostate, std::int32_t, double, bool, std::string, std::shared_ptr<Object>> value_;
};

// The shortest text that reads back as the same double ("3", "2.5", "1e+20").
std::string FormatDouble(double value);

}  // namespace automation

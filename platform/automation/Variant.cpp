/*
 * Converts a variant between its kinds and forwards late-bound calls to the object it holds. The
 * numeric, Boolean and text conversions switch on the kind and either compute a result or raise
 * rtl::EOleError through one of the two mismatch helpers. An object is asked for its default
 * value, and the same conversion then runs on that. Get, Put and Call go through AsObject, so on
 * any other kind they fail before a name reaches an object.
 */
#include "platform/automation/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/automation/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace automation {

namespace {

[[noreturn]] void Mismatch(Variant::Kind from, const char* to) {
  throw rtl::EOleError(std::string("Type mismatch: ") + Variant::KindName(from) + " does not convert to " +
                       to);
}

[[noreturn]] void TextMismatch(const std::string& text, const char* to) {
  throw rtl::EOleError("Type mismatch: the text \"" + text + "\" does not convert to " + to);
}

// Numeric text as a double: optional blanks around a decimal number, nothing else.
bool ParseDouble(const std::string& text, double& out) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Blank text is no number and ends in a mismatch, whereas an empty variant converts to 0.
  if (b == e) return false;
  const char* first = text.data() + b;
  // from_chars takes a minus but no plus, so a leading plus is stepped over: "+5" reads as 5.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, text.data() + e, out);
  // The whole trimmed text must be used up, so "12abc" fails; isfinite turns away "inf" and "nan",
  // which from_chars accepts.
  return ec == std::errc() && ptr == text.data() + e && std::isfinite(out);
}

std::int32_t RoundToInteger(double d, Variant::Kind from) {
  // Automation rounds half to even when a double becomes an integer.
  double r = std::nearbyint(d);
  // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 becomes
  // 2147483648 and is refused. Without the test the cast would be undefined.
  if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
      r > std::numeric_limits<std::int32_t>::max())
    Mismatch(from, "an integer (out of range)");
  return static_cast<std::int32_t>(r);
}

}  // namespace

// A null pointer leaves the variant empty, so a variant built here with kind Object refers to an
// actual object.
Variant::Variant(std::shared_ptr<Object> object) {
  if (object) value_ = std::move(object);
}

const char* Variant::KindName(Kind kind) {
  switch (kind) {
    case Kind::Empty:
      return "an empty value";
    case Kind::Integer:
      return "an integer";
    case Kind::Double:
      return "a double";
    case Kind::Boolean:
      return "a Boolean";
    case Kind::String:
      return "a string";
    case Kind::Object:
      return "an object";
  }
  return "a value";
}

std::int32_t Variant::AsInteger() const {
  switch (kind()) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
      return std::get<std::int32_t>(value_);
    case Kind::Double:
      return RoundToInteger(std::get<double>(value_), kind());
    case Kind::Boolean:
      // True is -1, all bits set, as automation has it; AsDouble agrees.
      return std::get<bool>(value_) ? -1 : 0;
    case Kind::String: {
      double d = 0;
      if (!ParseDouble(std::get<std::string>(value_), d))
        TextMismatch(std::get<std::string>(value_), "an integer");
      // Text passes through a double, so "2.5" gives 2 by the same rounding as a number.
      return RoundToInteger(d, kind());
    }
    case Kind::Object:
      return AsObject()->DefaultValue().AsInteger();
  }
  Mismatch(kind(), "an integer");
}

double Variant::AsDouble() const {
  switch (kind()) {
    case Kind::Empty:
      return 0;
    case Kind::Integer:
      return std::get<std::int32_t>(value_);
    case Kind::Double:
      return std::get<double>(value_);
    case Kind::Boolean:
      return std::get<bool>(value_) ? -1 : 0;
    case Kind::String: {
      double d = 0;
      if (!ParseDouble(std::get<std::string>(value_), d))
        TextMismatch(std::get<std::string>(value_), "a double");
      return d;
    }
    case Kind::Object:
      return AsObject()->DefaultValue().AsDouble();
  }
  Mismatch(kind(), "a double");
}

bool Variant::AsBoolean() const {
  switch (kind()) {
    case Kind::Empty:
      return false;
    case Kind::Integer:
      return std::get<std::int32_t>(value_) != 0;
    case Kind::Double:
      return std::get<double>(value_) != 0;
    case Kind::Boolean:
      return std::get<bool>(value_);
    case Kind::String: {
      const std::string& s = std::get<std::string>(value_);
      // The words are tried first because ParseDouble refuses them; other text counts by its
      // number, so "0" is false and "2" is true.
      if (rtl::SameAsciiText(s, "True")) return true;
      if (rtl::SameAsciiText(s, "False")) return false;
      double d = 0;
      if (!ParseDouble(s, d)) TextMismatch(s, "a Boolean");
      return d != 0;
    }
    case Kind::Object:
      return AsObject()->DefaultValue().AsBoolean();
  }
  Mismatch(kind(), "a Boolean");
}

std::string Variant::AsString() const {
  switch (kind()) {
    case Kind::Empty:
      return {};
    case Kind::Integer:
      return std::to_string(std::get<std::int32_t>(value_));
    case Kind::Double:
      return FormatDouble(std::get<double>(value_));
    case Kind::Boolean:
      return std::get<bool>(value_) ? "True" : "False";
    case Kind::String:
      return std::get<std::string>(value_);
    case Kind::Object:
      return AsObject()->DefaultValue().AsString();
  }
  Mismatch(kind(), "a string");
}

std::shared_ptr<Object> Variant::AsObject() const {
  if (kind() != Kind::Object) throw rtl::EOleError(std::string("Object required, got ") + KindName(kind()));
  return std::get<std::shared_ptr<Object>>(value_);
}

Variant Variant::Get(std::string_view name, const Args& args) const {
  return AsObject()->Get(name, args);
}

void Variant::Put(std::string_view name, const Args& args, const Variant& value) const {
  AsObject()->Put(name, args, value);
}

Variant Variant::Call(std::string_view name, const Args& args) const {
  return AsObject()->Call(name, args);
}

std::string FormatDouble(double value) {
  if (value == 0) return "0";  // also for -0
  char buf[32];
  // Without a precision to_chars writes the shortest text that round-trips, at most 24 characters
  // for a double, so the buffer suffices.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

}  // namespace automation

#include "platform/streaming/FloatText.h"

#include <locale.h>
#include <stdlib.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/streaming/ValueTypes.h"

namespace streaming {

namespace {

// A finite number as sign, significant digits (no leading or trailing zeros) and the
// decimal exponent of the first digit: value = 0.d1d2d3... * 10^(exp10 + 1).
struct Decimal {
  bool negative = false;
  std::string digits;  // empty for zero
  int exp10 = 0;
};

// Splits to_chars scientific output ("-1.2345e-07") into a Decimal.
Decimal fromScientific(std::string_view s) {
  Decimal d;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    d.negative = true;
    ++i;
  }
  std::size_t e = s.find('e', i);
  for (std::size_t k = i; k < e; ++k)
    if (s[k] != '.') d.digits.push_back(s[k]);
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  d.exp10 = exp;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  std::size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) d.digits.clear();
  if (d.digits.empty()) d.exp10 = 0;
  return d;
}

template <class F>
Decimal toDecimal(F v, int significant) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
  return fromScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

template <class F>
Decimal toShortestDecimal(F v) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return fromScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Parses a number text into a Decimal; false when it is no number.
bool parseDecimal(std::string_view s, Decimal& d) {
  d = Decimal();
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.negative = s[i++] == '-';
  std::string digits;
  int pointAt = -1;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      any = true;
    } else if (c == '.' && pointAt < 0) {
      pointAt = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (!any) return false;
  long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
    }
    if (neg) exp = -exp;
  }
  if (i != s.size()) return false;
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return true;  // zero
  std::size_t last = digits.find_last_not_of('0');
  d.digits = digits.substr(lead, last - lead + 1);
  d.exp10 = static_cast<int>(pointAt - static_cast<long>(lead) - 1 + exp);
  return true;
}

// "D.DDDE<exp>": the digits with the point after the first one, then the exponent.
void appendExponentForm(std::string& out, const Decimal& d) {
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out += 'E';
  out += std::to_string(d.exp10);
}

// The designer's layout of a Decimal: fixed point with at least 18 decimals, or an exponent
// for 17 or more integer digits and for very small values.
std::string layout(const Decimal& d, const char* suffix) {
  std::string out;
  if (d.negative) out.push_back('-');
  if (d.digits.empty()) {
    out += "0.000000000000000000";
  } else if (d.exp10 >= 16 || d.exp10 < -5) {
    appendExponentForm(out, d);
  } else {
    int intDigits = d.exp10 + 1;
    if (intDigits <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-intDigits), '0');
      out += d.digits;
    } else if (static_cast<int>(d.digits.size()) <= intDigits) {
      out += d.digits;
      out.append(static_cast<std::size_t>(intDigits) - d.digits.size(), '0');
      out += '.';
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(intDigits));
      out += '.';
      out.append(d.digits, static_cast<std::size_t>(intDigits));
    }
    std::size_t decimals = out.size() - out.find('.') - 1;
    if (decimals < 18) out.append(18 - decimals, '0');
  }
  return out + suffix;
}

// The designer's 16 digits, but never more than 18 decimals where the layout is fixed point.
template <class F>
Decimal designerDecimal(F v) {
  Decimal d = toDecimal(static_cast<long double>(v), 16);
  if (d.exp10 < -3 && d.exp10 >= -5 && !d.digits.empty())
    d = toDecimal(static_cast<long double>(v), 18 + d.exp10 + 1);  // the digits within 18 decimals
  return d;
}

// The decimal plus or minus one unit in its 25th significant digit.
Decimal nudged(Decimal d, int direction) {
  if (d.digits.empty()) return d;
  d.digits.resize(25, '0');
  if (direction > 0) {
    d.digits.back() = '1';
    return d;
  }
  std::size_t i = d.digits.size();
  while (d.digits[--i] == '0') d.digits[i] = '9';
  --d.digits[i];
  if (d.digits[0] == '0') {
    d.digits.erase(0, 1);
    --d.exp10;
  }
  return d;
}

bool sameDigits(const Decimal& a, const Decimal& b) {
  return a.digits == b.digits && (a.digits.empty() || a.exp10 == b.exp10);
}

bool sameBits(long double a, long double b) {
  unsigned char x[10], y[10];
  StoreExtended(a, x);
  StoreExtended(b, y);
  return std::memcmp(x, y, 10) == 0;
}

// from_chars reports denormal results as out of range; the C locale's strtold gives their value.
template <class F>
F underflow(const std::string& text, bool negative) {
#ifdef _WIN32
  // The MinGW runtime's own strto* read in the C locale, which this program never leaves.
  if constexpr (std::is_same_v<F, long double>) return std::strtold(text.c_str(), nullptr);
  if constexpr (std::is_same_v<F, double>) return std::strtod(text.c_str(), nullptr);
  if constexpr (std::is_same_v<F, float>) return std::strtof(text.c_str(), nullptr);
#else
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (cLocale != nullptr) {
    if constexpr (std::is_same_v<F, long double>) return strtold_l(text.c_str(), nullptr, cLocale);
    if constexpr (std::is_same_v<F, double>) return strtod_l(text.c_str(), nullptr, cLocale);
    if constexpr (std::is_same_v<F, float>) return strtof_l(text.c_str(), nullptr, cLocale);
  }
#endif
  return negative ? -F(0) : F(0);
}

template <class F>
std::optional<F> parseNearest(std::string_view text) {
  Decimal d;
  if (!parseDecimal(text, d)) return std::nullopt;
  std::string clean(text.substr(text[0] == '+' ? 1 : 0));
#ifdef _WIN32
  // MinGW's from_chars reads a long double as a double, widened: the runtime's own strtold
  // reads all 64 bits of the significand (the text was checked to be a decimal above).
  if constexpr (std::is_same_v<F, long double>) {
    errno = 0;
    char* end = nullptr;
    const long double x = std::strtold(clean.c_str(), &end);
    if (end != clean.c_str() + clean.size()) return std::nullopt;
    if (errno == ERANGE && std::isinf(x)) return std::nullopt;
    return x;
  }
#endif
  F v{};
  auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (r.ptr != clean.data() + clean.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is refused; an underflow is a denormal or zero.
    if (d.exp10 >= 0) return std::nullopt;
    return underflow<F>(clean, d.negative);
  }
  return v;
}

template <class F>
std::string formatLossless(F v, const char* suffix, std::optional<F> (*parse)(std::string_view)) {
  std::string s = layout(designerDecimal(v), "");
  auto back = parse(s);
  if (back && std::memcmp(&*back, &v, sizeof(F)) == 0) return s + suffix;
  return layout(toShortestDecimal(v), suffix);
}

// The fewest characters: the digits with the point where it falls, no trailing zeros after
// it and no point for a whole number ("34700", "41488.4481893519", "0.5", "1.5E20").
std::string shortestLayout(const Decimal& d, const char* suffix) {
  std::string out;
  if (d.negative) out.push_back('-');
  if (d.digits.empty()) {
    out.push_back('0');
  } else if (d.exp10 >= 16 || d.exp10 < -5) {
    appendExponentForm(out, d);
  } else if (d.exp10 < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exp10 - 1), '0');
    out += d.digits;
  } else {
    std::size_t intDigits = static_cast<std::size_t>(d.exp10) + 1;
    if (d.digits.size() <= intDigits) {
      out += d.digits;
      out.append(intDigits - d.digits.size(), '0');
    } else {
      out.append(d.digits, 0, intDigits);
      out.push_back('.');
      out.append(d.digits, intDigits);
    }
  }
  out += suffix;
  return out;
}

}  // namespace

std::optional<long double> ParseExtended(std::string_view text) {
  Decimal d;
  if (text.empty() || !parseDecimal(text, d)) return std::nullopt;
  if (d.digits.size() <= 16) {
    auto dbl = parseNearest<double>(text);
    if (dbl && std::isfinite(*dbl) && sameDigits(toDecimal(static_cast<long double>(*dbl), 16), d))
      return static_cast<long double>(*dbl);
  }
  return parseNearest<long double>(text);
}

std::optional<float> ParseSingle(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return parseNearest<float>(text);
}

std::optional<double> ParseDate(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return parseNearest<double>(text);
}

std::string FormatExtended(const unsigned char* tenBytes) {
  if (!IsCanonicalExtended(tenBytes)) return {};
  long double v = LoadExtended(tenBytes);
  if (!std::isfinite(v)) return {};
  std::string s = layout(designerDecimal(v), "");
  auto back = ParseExtended(s);
  if (back && sameBits(*back, v)) return s;
  // More digits: at least 17, so that the reading above takes the Extended path.
  for (int significant = 17; significant <= 21; ++significant) {
    s = layout(toDecimal(v, significant), "");
    back = ParseExtended(s);
    if (back && sameBits(*back, v)) return s;
  }
  // The Extended nearest to a short decimal that is no widened double (1.2345 in full
  // precision): its digits trim to 16 or fewer, which read as the double. One unit in the
  // 25th digit, towards the value, keeps the Extended reading and the nearest value.
  for (int direction : {1, -1}) {
    s = layout(nudged(toDecimal(v, 21), direction), "");
    back = ParseExtended(s);
    if (back && sameBits(*back, v)) return s;
  }
  return s;
}

std::string FormatDouble(double value) {
  unsigned char b[10];
  StoreExtended(static_cast<long double>(value), b);
  return FormatExtended(b);
}

std::string FormatSingle(float value) {
  if (!std::isfinite(value)) return {};
  return formatLossless<float>(value, "s", &ParseSingle);
}

std::string FormatDate(double value) {
  if (!std::isfinite(value)) return {};
  return shortestLayout(toShortestDecimal(value), "d");
}

std::string FormatCurrency(std::int64_t v) {
  std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, u / 10000);
  std::string out;
  if (v < 0) out.push_back('-');
  out.append(digits, r.ptr);
  out.push_back('.');
  unsigned frac = static_cast<unsigned>(u % 10000);
  for (unsigned place = 1000; place > 0; place /= 10)
    out.push_back(static_cast<char>('0' + frac / place % 10));
  out.append(14, '0');
  out.push_back('c');
  return out;
}

std::optional<std::int64_t> ParseCurrency(std::string_view text) {
  Decimal d;
  if (text.empty() || !parseDecimal(text, d)) return std::nullopt;
  if (d.digits.empty()) return 0;
  // Units of 1/10000: the digit at position k (from 0) has the weight 10^(exp10 - k + 4).
  int lastPlace = d.exp10 + 4;  // place of the first digit in units
  if (lastPlace > 18) return std::nullopt;
  std::uint64_t units = 0;
  int roundDigit = -1;
  bool sticky = false;
  for (std::size_t k = 0; k < d.digits.size(); ++k) {
    int place = lastPlace - static_cast<int>(k);
    int digit = d.digits[k] - '0';
    if (place >= 0) {
      units = units * 10 + static_cast<unsigned>(digit);
    } else if (place == -1) {
      roundDigit = digit;
    } else if (digit != 0) {
      sticky = true;
    }
  }
  for (int place = lastPlace - static_cast<int>(d.digits.size()) + 1; place > 0; --place) units *= 10;
  // Round half to even, as the platform's currency conversion does.
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || (units & 1)))) ++units;
  std::uint64_t limit = d.negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
  if (units > limit) return std::nullopt;
  return d.negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(units))
                    : static_cast<std::int64_t>(units);
}

}  // namespace streaming

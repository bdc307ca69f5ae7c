#include "platform/streaming/FormNames.h"

#include <cmath>
#include <cstring>

#include "platform/streaming/TextLexer.h"
#include "platform/streaming/Unicode.h"
#include "platform/streaming/ValueTypes.h"

namespace streaming {

namespace {

// Thrown inside the walk at the first doubt, caught by WalkFormNames.
struct Doubt {};
// Thrown when an event asks to stop.
struct Stop {};

// Most text a value's byte can give: "#255" and the quotes a lone character may need.
constexpr std::uint64_t kTextPerStringUnit = 8;
// Most text of a float, an integer, a currency or a date (with room to spare).
constexpr std::uint64_t kTextPerNumber = 96;

class Walk {
 public:
  Walk(std::string_view stream, TFormNameEvents& events, const TextStyle& style, const TextLimits& limits)
      : p_(reinterpret_cast<const unsigned char*>(stream.data())),
        end_(p_ + stream.size()),
        events_(events),
        utf8_(style.encoding == TextEncoding::Utf8),
        eol_(style.lineEnd.size()) {
    // The conversion's bound; the walk keeps a bound of the text it would write below it.
    limit_ = std::min(limits.RelativeBound(stream.size()), limits.maxBytes);
  }

  void Run() {
    Need(4);
    if (std::memcmp(p_, "TPF0", 4) != 0) throw Doubt{};
    p_ += 4;
    Object(0, 0);
    if (p_ != end_) throw Doubt{};
  }

 private:
  void Need(std::uint64_t n) const {
    if (static_cast<std::uint64_t>(end_ - p_) < n) throw Doubt{};
  }
  std::uint8_t Byte() {
    Need(1);
    return *p_++;
  }
  std::uint8_t Peek() const {
    Need(1);
    return *p_;
  }
  std::uint32_t UInt32() {
    Need(4);
    const std::uint32_t v = std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 | std::uint32_t(p_[2]) << 16 |
                            std::uint32_t(p_[3]) << 24;
    p_ += 4;
    return v;
  }
  std::string_view Bytes(std::uint64_t n) {
    Need(n);
    std::string_view v(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return v;
  }
  // A name as the text writes it: a length byte, then an identifier (or nothing, where allowed).
  std::string_view Name(bool mayBeEmpty = false) {
    const std::string_view name = Bytes(Byte());
    if (!IsTextIdentifier(name) && !(mayBeEmpty && name.empty())) throw Doubt{};
    return name;
  }

  void Text(std::uint64_t more) {
    text_ += more;
    if (text_ > limit_) throw Doubt{};
  }
  // A line of the text at this indentation, its line end included.
  void Line(int indent, std::uint64_t more = 0) { Text(static_cast<std::uint64_t>(indent) + eol_ + more); }

  static bool IsKeyword(std::string_view ident) {
    static constexpr std::string_view kKeywords[] = {"END", "OBJECT", "INHERITED", "INLINE", "ITEM", "NULL"};
    for (std::string_view k : kKeywords) {
      if (k.size() != ident.size()) continue;
      std::size_t i = 0;
      while (i < k.size() && (ident[i] >= 'a' && ident[i] <= 'z' ? ident[i] - 32 : ident[i]) == k[i]) ++i;
      if (i == k.size()) return true;
    }
    return false;
  }

  void Enter() {
    if (++depth_ > kMaxNesting) throw Doubt{};
  }

  // A tagged integer of 8, 16 or 32 bits (a child position, a collection item's index).
  void Integer() {
    switch (Byte()) {
      case vaInt8:
        Bytes(1);
        return;
      case vaInt16:
        Bytes(2);
        return;
      case vaInt32:
        Bytes(4);
        return;
      default:
        throw Doubt{};
    }
  }

  void Object(int indent, int level) {
    Enter();
    int flags = 0;
    if (Peek() >= 0xF0) {
      flags = Byte() & 0x0F;
      if (flags & 2) Integer();
    }
    const std::string_view className = Name();
    const std::string_view name = Name(true);
    Line(indent, 32 + className.size() + name.size());
    if (!events_.Object(className, name, flags, level)) throw Stop{};
    while (Peek() != vaNull) Property(indent + 2, false);
    ++p_;
    while (Peek() != vaNull) Object(indent + 2, level + 1);
    ++p_;
    Line(indent, 3);
    --depth_;
  }

  void Property(int indent, bool inItem) {
    const std::string_view name = Name();
    Line(indent, name.size() + 3);
    const std::uint8_t tag = Peek();
    const bool plain = tag != vaList && tag != vaCollection;
    if (!events_.Property(name, inItem, plain)) throw Stop{};
    Value(indent, inItem);
  }

  // The text of a string of `units` characters: each at most kTextPerStringUnit, and in pieces
  // of 64 on lines of their own.
  void StringText(std::uint64_t units, int indent) {
    Text(units * kTextPerStringUnit + 2);
    Text((units / 64 + 1) * (static_cast<std::uint64_t>(indent) + eol_ + 4));
  }

  template <class F>
  static bool Finite(const unsigned char* bytes) {
    F v;
    std::memcpy(&v, bytes, sizeof v);
    return std::isfinite(v);
  }

  void Value(int indent, bool inItem) {
    const std::uint8_t tag = Byte();
    if (tag > vaLast) throw Doubt{};
    switch (static_cast<TValueType>(tag)) {
      case vaList:
        Enter();
        Text(1);
        while (Peek() != vaNull) {
          Line(indent + 2);
          Value(indent + 2, inItem);
        }
        ++p_;
        Text(1);
        --depth_;
        return;
      case vaInt8:
        Bytes(1);
        break;
      case vaInt16:
        Bytes(2);
        break;
      case vaInt32:
        Bytes(4);
        break;
      case vaInt64:
      case vaCurrency:
        Bytes(8);
        break;
      case vaExtended: {
        const auto* b = reinterpret_cast<const unsigned char*>(Bytes(10).data());
        if (!IsCanonicalExtended(b) || !std::isfinite(LoadExtended(b))) throw Doubt{};
        break;
      }
      case vaDouble:
      case vaDate:
        if (!Finite<double>(reinterpret_cast<const unsigned char*>(Bytes(8).data()))) throw Doubt{};
        break;
      case vaSingle:
        if (!Finite<float>(reinterpret_cast<const unsigned char*>(Bytes(4).data()))) throw Doubt{};
        break;
      case vaString:
      case vaLString: {
        const std::string_view s = Bytes(tag == vaString ? Byte() : UInt32());
        // A UTF-8 form's 8-bit strings must be UTF-8, or the text cannot hold them.
        if (utf8_ && FindInvalidUtf8(s) != std::string_view::npos) throw Doubt{};
        StringText(s.size(), indent);
        return;
      }
      case vaWString: {
        const std::uint64_t units = UInt32();
        Bytes(units * 2);
        StringText(units, indent);
        return;
      }
      case vaUTF8String:
        // Decoded into at most as many characters as it has bytes.
        StringText(Bytes(UInt32()).size(), indent);
        return;
      case vaIdent: {
        // The text reads a keyword in a value's place as something else: "end", "object",
        // "inherited" as a property that lost its value, "Null" as Null, which no list holds.
        const std::string_view ident = Name();
        if (IsKeyword(ident)) throw Doubt{};
        Text(ident.size());
        return;
      }
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        Text(5);
        return;
      case vaBinary: {
        const std::uint64_t n = Bytes(UInt32()).size();
        Text(2 * n + 2 + (n / 32 + 1) * (static_cast<std::uint64_t>(indent) + eol_ + 2));
        return;
      }
      case vaSet:
        Text(2);
        while (Peek() != vaNull) Text(Name().size() + 2);
        ++p_;
        return;
      case vaCollection:
        Collection(indent);
        return;
    }
    Text(kTextPerNumber);
  }

  void Collection(int indent) {
    Enter();
    Text(2);
    while (Peek() != vaNull) {
      Line(indent + 2, 24);
      const std::uint8_t t = Peek();
      if (t > vaLast) throw Doubt{};
      if (t == vaInt8 || t == vaInt16 || t == vaInt32) Integer();
      if (Byte() != vaList) throw Doubt{};
      while (Peek() != vaNull) Property(indent + 4, true);
      ++p_;
      Line(indent + 2, 4);
    }
    ++p_;
    --depth_;
  }

  const unsigned char* p_;
  const unsigned char* end_;
  TFormNameEvents& events_;
  bool utf8_;
  std::size_t eol_;
  std::uint64_t limit_ = 0;
  std::uint64_t text_ = 0;
  int depth_ = 0;
};

}  // namespace

TFormWalk WalkFormNames(std::string_view stream, TFormNameEvents& events, const TextStyle& style,
                        const TextLimits& limits) {
  try {
    Walk(stream, events, style, limits).Run();
    return TFormWalk::Whole;
  } catch (const Stop&) {
    return TFormWalk::Stopped;
  } catch (const Doubt&) {
    return TFormWalk::Doubt;
  }
}

}  // namespace streaming

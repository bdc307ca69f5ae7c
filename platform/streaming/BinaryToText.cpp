#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FloatText.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Scratch.h"
#include "platform/streaming/TextLexer.h"
#include "platform/streaming/Unicode.h"

namespace streaming {

namespace {

constexpr std::size_t kCharsPerChunk = 64;
constexpr std::uint32_t kBytesPerLine = 32;

// The text as it is made: small pieces go into a block on the stack and the block onto the
// string when it is full, so that a piece costs a copy and no call or capacity check.
class TextSink {
 public:
  static constexpr std::size_t kBlock = 16384;

  explicit TextSink(std::string& out) : out_(out) {}
  std::size_t size() const { return out_.size() + n_; }
  // Room for `more` bytes (at most kBlock), to be claimed with Advance.
  char* Room(std::size_t more) {
    if (kBlock - n_ < more) Flush();
    return buf_ + n_;
  }
  void Advance(std::size_t written) { n_ += written; }
  void Put(char c) { *Room(1) = c, ++n_; }
  void Put(std::string_view s) {
    if (s.size() > kBlock / 2) {
      Flush();
      out_.append(s);
      return;
    }
    std::memcpy(Room(s.size()), s.data(), s.size());
    n_ += s.size();
  }
  void Blanks(std::size_t count) {
    while (count > 0) {
      std::size_t m = std::min(count, kBlock / 2);
      std::memset(Room(m), ' ', m);
      n_ += m;
      count -= m;
    }
  }
  // The string itself, with every piece so far on it.
  std::string& Direct() {
    Flush();
    return out_;
  }
  void Flush() {
    out_.append(buf_, n_);
    n_ = 0;
  }

 private:
  std::string& out_;
  std::size_t n_ = 0;
  char buf_[kBlock];
};

// Finding a float's text takes a formatting and a reading back or more, and a form holds
// the same few values over and over (scales, 1.0, 0.5): the texts of recent values are kept,
// keyed by the tag and the stored bytes.
struct FloatKey {
  unsigned char bytes[11] = {};
  bool operator==(const FloatKey&) const = default;
};
struct FloatEntry {
  FloatKey key;
  bool used = false;
  std::string text;
};

// What a conversion works in besides its output, kept from form to form (Scratch.h).
struct BinaryScratch {
  std::string piece;    // a string value's text in a UTF-8 form or the .lfm layout
  std::string bytes;    // a value's bytes when they are not in the reader's buffer
  std::u16string wide;  // a wide string value's characters
  std::array<FloatEntry, 64> floats;

  void Keep() {
    detail::DropIfLarge(piece);
    detail::DropIfLarge(bytes);
    detail::DropIfLarge(wide);
  }
};

class BinaryToText {
 public:
  BinaryToText(TReader& reader, std::string& out, const TextLimits& limits, const TextStyle& style)
      : r_(reader),
        o_(out),
        lfm_(style.layout == TextLayout::Lfm),
        utf8_(style.encoding == TextEncoding::Utf8),
        eol_(style.lineEnd),
        crlf_(style.lineEnd == "\r\n"),
        limits_(limits),
        piece_(scratch_->piece),
        bytes_(scratch_->bytes),
        wide_(scratch_->wide),
        floats_(scratch_->floats) {
    // The texts kept from another form may be of another layout.
    for (FloatEntry& e : floats_) e.used = false;
    input_ = reader.Remaining() > 0 ? static_cast<std::uint64_t>(reader.Remaining()) : 0;
    const std::uint64_t relative = limits.RelativeBound(input_);
    relativeLimit_ = relative < limits.maxBytes;
    limit_ = relativeLimit_ ? relative : limits.maxBytes;
  }

  // Puts the last pieces on the text.
  void Finish() { o_.Flush(); }

  void Object(int indent) {
    std::int64_t at = r_.Position();
    Budget(0);
    Enter(at);
    std::uint8_t flags = 0;
    std::int32_t position = 0;
    if (r_.PeekByte() >= 0xF0) {
      flags = r_.ReadByte() & 0x0F;
      if (flags & 2) position = r_.ReadInteger();
    }
    char classBytes[255], nameBytes[255];
    std::string_view className = Name("the class name", classBytes);
    std::string_view name = Name("the object name", nameBytes, true);
    Indent(indent);
    o_.Put((flags & 1) ? "inherited " : (flags & 4) ? "inline " : "object ");
    if (!name.empty()) {
      o_.Put(name);
      o_.Put(": ");
    }
    o_.Put(className);
    if (flags & 2) {
      o_.Put(" [");
      Int(position);
      o_.Put(']');
    }
    Eol();
    while (!r_.EndOfList()) Property(indent + 2);
    r_.ReadByte();
    while (!r_.EndOfList()) Object(indent + 2);
    r_.ReadByte();
    Indent(indent);
    o_.Put(crlf_ ? std::string_view("end\r\n") : std::string_view("end\n"));
    --depth_;
  }

 private:
  // Every line start checks the size so far, and a value that is written in one piece
  // checks before it grows the text by `more`: the text never passes the limit by more than
  // one line.
  void Budget(std::size_t more) {
    if (o_.size() + more > limit_) [[unlikely]]
      LimitMet();
  }

  [[noreturn]] void LimitMet() const {
    r_.Error(r_.Position(),
             relativeLimit_
                 ? "the form would expand beyond " + std::to_string(limits_.timesInput) + " times its " +
                       std::to_string(input_) + " bytes"
                 : "the form would expand beyond " + std::to_string(limits_.maxBytes >> 20) + " MB of text");
  }

  void Enter(std::int64_t at) {
    if (++depth_ > kMaxNesting) r_.Error(at, "nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }

  // A name the text could not give back (a blank or control byte inside, a digit first)
  // would come back changed, so it is refused here rather than rewritten silently.
  // The name goes into `bytes` (a length byte allows no more than 255).
  std::string_view Name(const char* what, char (&bytes)[255], bool mayBeEmpty = false) {
    std::int64_t at = r_.Position();
    std::size_t n = r_.ReadByte();
    r_.Read(bytes, n);
    std::string_view name(bytes, n);
    if (!IsTextIdentifier(name) && !(mayBeEmpty && name.empty()))
      r_.Error(at, std::string(what) + " is no identifier");
    return name;
  }

  // Name, appended straight to the text (property names are most of a form).
  void AppendName(const char* what) {
    std::int64_t at = r_.Position();
    std::size_t n = r_.ReadByte();
    std::string_view name = r_.ReadView(n, at, bytes_, false);
    if (!IsTextIdentifier(name)) r_.Error(at, std::string(what) + " is no identifier");
    o_.Put(name);
  }

  void Indent(int n) { o_.Blanks(static_cast<std::size_t>(n)); }

  // The line end, in the two sizes it comes in, each a fixed store.
  void Eol() {
    if (crlf_)
      o_.Put(std::string_view("\r\n"));
    else
      o_.Put('\n');
  }

  void Int(std::int64_t v) {
    char* p = o_.Room(24);
    auto res = std::to_chars(p, p + 24, v);
    o_.Advance(static_cast<std::size_t>(res.ptr - p));
  }

  void Property(int indent) {
    Budget(0);
    Indent(indent);
    AppendName("a property name");
    o_.Put(" = ");
    Value(indent);
    Eol();
  }

  template <class C>
  void Quoted(const C* s, std::size_t n) {
    if (n == 0) {
      o_.Put("''");
      return;
    }
    for (std::size_t i = 0; i < n;) {
      unsigned c = static_cast<std::make_unsigned_t<C>>(s[i]);
      if (c >= 32 && c <= 126 && c != '\'') {
        // The run copied as it is scanned: a piece holds at most 64 characters, so the room
        // for all that is left of it and the quotes is there.
        char* const start = o_.Room(n - i + 2);
        char* o = start;
        *o++ = '\'';
        for (; i < n; ++i) {
          unsigned d = static_cast<std::make_unsigned_t<C>>(s[i]);
          if (d - 32 > 126 - 32 || d == '\'') break;
          *o++ = static_cast<char>(d);
        }
        *o++ = '\'';
        o_.Advance(static_cast<std::size_t>(o - start));
      } else {
        o_.Put('#');
        Int(c);
        ++i;
      }
    }
  }

  // A string of a UTF-8 form or in the .lfm designer's layout: one piece, in the form's
  // encoding (see ObjectText.h). `at` is where the value starts, for the error of an 8-bit
  // string that is no UTF-8.
  template <class C>
  void StyledString(const C* s, std::size_t n, std::int64_t at) {
    std::string& t = piece_;
    t.clear();
    if (n == 0) t = "''";
    bool quoted = false;
    auto open = [&](bool q) {
      if (q != quoted) t.push_back('\''), quoted = q;
    };
    for (std::size_t i = 0; i < n;) {
      unsigned c = static_cast<std::make_unsigned_t<C>>(s[i]);
      if (c >= 32 && c <= 126 && (c != '\'' || lfm_)) {
        open(true);
        t.push_back(static_cast<char>(c));
        if (c == '\'') t.push_back('\'');
        ++i;
        continue;
      }
      if constexpr (sizeof(C) == 1) {
        if (c >= 128 && utf8_) {
          std::size_t len = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s + i), n - i);
          if (len == 0)
            r_.Error(at, "a string that is not valid UTF-8 (byte " + std::to_string(c) + " at character " +
                             std::to_string(i + 1) + ")");
          open(true);
          t.append(reinterpret_cast<const char*>(s + i), len);
          i += len;
          continue;
        }
      }
      open(false);
      t.push_back('#');
      t += std::to_string(c);
      ++i;
    }
    open(false);
    Budget(t.size());
    o_.Put(std::string_view(t));
  }

  template <class C>
  void String(const C* s, std::size_t n, int indent, std::int64_t at) {
    if (lfm_ || utf8_) [[unlikely]] {
      if (!lfm_ && n > kCharsPerChunk) {
        // The designer's chunks, each in the form's encoding; a UTF-8 sequence is not cut.
        std::size_t i = 0;
        while (i < n) {
          std::size_t end = std::min(n, i + kCharsPerChunk);
          if constexpr (sizeof(C) == 1)
            while (end < n && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
          Budget(0);
          Eol();
          Indent(indent + 2);
          StyledString(s + i, end - i, at);
          if (end < n) o_.Put(" +");
          i = end;
        }
        return;
      }
      StyledString(s, n, at);
      return;
    }
    if (n <= kCharsPerChunk) {
      Quoted(s, n);
      return;
    }
    for (std::size_t i = 0; i < n; i += kCharsPerChunk) {
      Budget(0);
      Eol();
      Indent(indent + 2);
      Quoted(s + i, std::min(kCharsPerChunk, n - i));
      if (i + kCharsPerChunk < n) o_.Put(" +");
    }
  }

  template <class Format>
  void CachedFloat(TValueType tag, const void* payload, std::size_t size, std::int64_t at, Format format) {
    FloatKey key;
    key.bytes[0] = static_cast<unsigned char>(tag);
    std::memcpy(key.bytes + 1, payload, size);
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char b : key.bytes) h = (h ^ b) * 1099511628211ULL;
    FloatEntry& e = floats_[static_cast<std::size_t>(h >> 56) % floats_.size()];
    if (!e.used || !(e.key == key)) {
      e.text = format();
      if (e.text.empty()) r_.Error(at, "a float that no text can hold (not a number, infinite or invalid)");
      e.key = key;
      e.used = true;
    }
    o_.Put(e.text);
  }

  void Value(int indent) {
    std::int64_t at = r_.Position();
    TValueType t = r_.NextValue();
    switch (t) {
      case vaList: {
        r_.ReadByte();
        Enter(at);
        o_.Put('(');
        // The .lfm designer's empty list is "(", the indentation, ")" on one line.
        if (lfm_ && !r_.EndOfList()) Eol();
        while (!r_.EndOfList()) {
          Budget(0);
          if (!lfm_) Eol();
          Indent(indent + 2);
          Value(indent + 2);
          if (lfm_) Eol();
        }
        r_.ReadByte();
        if (lfm_) Indent(indent);
        o_.Put(')');
        --depth_;
        return;
      }
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        Int(r_.ReadInt64());
        return;
      case vaExtended: {
        r_.ReadByte();
        unsigned char b[10];
        r_.Read(b, 10);
        CachedFloat(t, b, 10, at, [&] { return lfm_ ? FormatExtendedGeneral(b) : FormatExtended(b); });
        return;
      }
      case vaDouble: {
        double v = r_.ReadDouble();
        CachedFloat(t, &v, sizeof v, at, [&] { return lfm_ ? FormatDoubleGeneral(v) : FormatDouble(v); });
        return;
      }
      case vaSingle: {
        float v = r_.ReadSingle();
        CachedFloat(t, &v, sizeof v, at, [&] { return lfm_ ? FormatSingleGeneral(v) : FormatSingle(v); });
        return;
      }
      case vaDate: {
        double v = r_.ReadDate();
        CachedFloat(t, &v, sizeof v, at, [&] { return lfm_ ? FormatDateGeneral(v) : FormatDate(v); });
        return;
      }
      case vaCurrency:
        o_.Put(FormatCurrency(r_.ReadCurrency()));
        return;
      case vaString:
      case vaLString: {
        r_.ReadByte();
        std::uint64_t n = t == vaString ? r_.ReadByte() : r_.ReadUInt32();
        std::string_view s = r_.ReadView(n, at, bytes_, t == vaLString);
        String(s.data(), s.size(), indent, at);
        return;
      }
      case vaWString:
      case vaUTF8String: {
        // The characters go into the kept buffer, read in place where the stream is in memory.
        r_.ReadByte();
        std::uint64_t n = r_.ReadUInt32();
        if (t == vaWString) {
          std::string_view units = r_.ReadView(2 * n, at, bytes_, true);
          wide_.resize(static_cast<std::size_t>(n));
          for (std::size_t i = 0; i < wide_.size(); ++i)
            wide_[i] = static_cast<char16_t>(static_cast<unsigned char>(units[2 * i]) |
                                             static_cast<unsigned char>(units[2 * i + 1]) << 8);
        } else {
          Utf8ToUtf16(r_.ReadView(n, at, bytes_, true), wide_);
        }
        String(wide_.data(), wide_.size(), indent, at);
        return;
      }
      case vaIdent:
        r_.ReadByte();
        AppendName("an identifier value");
        return;
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        o_.Put(r_.ReadIdent());
        return;
      case vaBinary: {
        r_.ReadByte();
        std::uint64_t n = r_.ReadUInt32();
        Binary(r_.ReadView(n, at, bytes_, true), indent);
        return;
      }
      case vaSet: {
        r_.ReadByte();
        o_.Put('[');
        for (bool first = true; !r_.EndOfList(); first = false) {
          if (!first) o_.Put(", ");
          AppendName("a set element");
        }
        r_.ReadByte();
        o_.Put(']');
        return;
      }
      case vaCollection:
        Collection(indent, at);
        return;
    }
  }

  // The .lfm designer's binary value: "{", the lines, "}" on a line of its own.
  void LfmBinary(std::string_view bytes, int indent) {
    static constexpr const char* kDigits = "0123456789ABCDEF";
    std::size_t n = bytes.size();
    std::size_t lines = (n + kBytesPerLine - 1) / kBytesPerLine;
    Budget(1 + 2 * n + lines * (eol_.size() + static_cast<std::size_t>(indent) + 2) + eol_.size() +
           static_cast<std::size_t>(indent) + 1);
    o_.Put('{');
    Eol();
    for (std::size_t i = 0; i < n; i += kBytesPerLine) {
      Indent(indent + 2);
      std::size_t m = std::min<std::size_t>(kBytesPerLine, n - i);
      char* p = o_.Room(2 * m);
      for (std::size_t k = 0; k < m; ++k) {
        auto b = static_cast<unsigned char>(bytes[i + k]);
        p[2 * k] = kDigits[b >> 4];
        p[2 * k + 1] = kDigits[b & 15];
      }
      o_.Advance(2 * m);
      Eol();
    }
    Indent(indent);
    o_.Put('}');
  }

  void Binary(std::string_view bytes, int indent) {
    if (lfm_) {
      LfmBinary(bytes, indent);
      return;
    }
    // Two hex digits per byte, looked up as a pair.
    static constexpr auto kPairs = [] {
      std::array<char, 512> t{};
      const char* digits = "0123456789ABCDEF";
      for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(2 * b)] = digits[b >> 4];
        t[static_cast<std::size_t>(2 * b + 1)] = digits[b & 15];
      }
      return t;
    }();
    std::size_t n = bytes.size();
    bool multiLine = n >= kBytesPerLine;
    std::size_t lines = multiLine ? (n + kBytesPerLine - 1) / kBytesPerLine : 0;
    std::size_t lineStart =
        eol_.size() + static_cast<std::size_t>(indent) + 2;  // the line end and the indentation
    Budget(2 + 2 * n + lines * lineStart);
    std::string& out = o_.Direct();
    std::size_t old = out.size();
    out.resize(old + 2 + 2 * n + lines * lineStart);
    char* o = out.data() + old;
    *o++ = '{';
    for (std::size_t i = 0; i < n; ++i) {
      if (multiLine && i % kBytesPerLine == 0) {
        if (crlf_) *o++ = '\r';
        *o++ = '\n';
        o = std::fill_n(o, lineStart - eol_.size(), ' ');
      }
      std::memcpy(o, &kPairs[std::size_t{2} * static_cast<unsigned char>(bytes[i])], 2);
      o += 2;
    }
    *o++ = '}';
  }

  void Collection(int indent, std::int64_t at) {
    r_.ReadByte();
    Enter(at);
    o_.Put('<');
    while (!r_.EndOfList()) {
      Budget(0);
      if (lfm_) Indent(indent);
      Eol();
      Indent(indent + 2);
      o_.Put("item");
      TValueType t = r_.NextValue();
      if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
        o_.Put(lfm_ ? "[" : " [");
        Int(r_.ReadInteger());
        o_.Put(']');
      }
      r_.ReadListBegin();
      Eol();
      while (!r_.EndOfList()) Property(indent + 4);
      r_.ReadByte();
      Indent(indent + 2);
      o_.Put("end");
    }
    r_.ReadByte();
    o_.Put('>');
    --depth_;
  }

  TReader& r_;
  TextSink o_;
  bool lfm_ = false;
  bool utf8_ = false;
  std::string_view eol_;
  bool crlf_ = true;
  TextLimits limits_;
  std::uint64_t input_ = 0;
  bool relativeLimit_ = true;
  int depth_ = 0;
  std::uint64_t limit_ = 0;
  detail::TBorrowedScratch<BinaryScratch> scratch_;
  std::string& piece_;
  std::string& bytes_;
  std::u16string& wide_;
  std::array<FloatEntry, 64>& floats_;
};

// Skips the resource header: FF and type 10 are checked, the name, the flags and the size are not.
void skipResourceHeader(TReader& r) {
  std::int64_t at = r.Position();
  unsigned char head[3];
  r.Read(head, 3);
  if (head[0] != 0xFF || head[1] != 0x0A || head[2] != 0x00)
    r.Error(at, "not a form file (resource header FF 0A 00 expected)");
  while (r.ReadByte() != 0) {
  }
  unsigned char rest[6];
  r.Read(rest, 6);
}

void convertObject(TReader& reader, std::string& text, const TextLimits& limits,
                   const TextStyle& style = {}) {
  // The text is about 1.5 times the binary, up to 2.5 (hex digits, deep indentation): room for
  // that up front, so that a large form's text is not copied as it grows. A buffer kept from
  // an earlier form may have the room already.
  if (reader.Remaining() > 0) {
    auto input = static_cast<std::uint64_t>(reader.Remaining());
    text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(input / 2 * 5 + 4096, limits.maxBytes)));
  }
  BinaryToText converter(reader, text, limits, style);
  reader.ReadSignature();
  converter.Object(0);
  converter.Finish();
}

void checkNothingFollows(TReader& reader) {
  if (reader.Remaining() > 0)
    reader.Error(reader.Position(),
                 std::to_string(reader.Remaining()) + " bytes after the end of the root object");
}

// Text of a stream in memory: with the resource header or without, into `text` (appended).
void binaryToText(std::string_view binary, bool resource, std::string& text, const TextStyle& style,
                  const TextLimits& limits) {
  TReadOnlyMemoryStream in(binary);
  TReader reader(in);
  if (resource) skipResourceHeader(reader);
  convertObject(reader, text, limits, style);
  checkNothingFollows(reader);
}

// Into a caller's buffer: replaced by the text, emptied on an error, its capacity kept.
void binaryToTextInto(std::string_view binary, bool resource, std::string& out, const TextStyle& style,
                      const TextLimits& limits) {
  if (detail::Overlaps(binary, out)) {
    const std::string copy(binary);
    binaryToTextInto(copy, resource, out, style, limits);
    return;
  }
  out.clear();
  try {
    binaryToText(binary, resource, out, style, limits);
  } catch (...) {
    out.clear();
    throw;
  }
}

}  // namespace

// Each conversion goes into memory first, so that a failure leaves the output untouched.
void ObjectBinaryToText(TStream& input, TStream& output, const TextLimits& limits) {
  std::string text;
  {
    TReader reader(input);
    convertObject(reader, text, limits);
  }
  output.WriteBuffer(text);
}

void ResourceToText(TStream& input, TStream& output, const TextLimits& limits) {
  std::string text;
  {
    TReader reader(input);
    skipResourceHeader(reader);
    convertObject(reader, text, limits);
    checkNothingFollows(reader);
  }
  output.WriteBuffer(text);
}

std::string ObjectBinaryToText(std::string_view binary, const TextLimits& limits) {
  return ObjectBinaryToText(binary, TextStyle{}, limits);
}

std::string ResourceToText(std::string_view resource, const TextLimits& limits) {
  return ResourceToText(resource, TextStyle{}, limits);
}

std::string ObjectBinaryToText(std::string_view binary, const TextStyle& style, const TextLimits& limits) {
  std::string text;
  binaryToText(binary, false, text, style, limits);
  return text;
}

std::string ResourceToText(std::string_view resource, const TextStyle& style, const TextLimits& limits) {
  std::string text;
  binaryToText(resource, true, text, style, limits);
  return text;
}

void ObjectBinaryToText(std::string_view binary, std::string& out, const TextStyle& style,
                        const TextLimits& limits) {
  binaryToTextInto(binary, false, out, style, limits);
}

void ResourceToText(std::string_view resource, std::string& out, const TextStyle& style,
                    const TextLimits& limits) {
  binaryToTextInto(resource, true, out, style, limits);
}

}  // namespace streaming

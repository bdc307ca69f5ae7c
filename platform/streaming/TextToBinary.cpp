#include <array>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FloatText.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Scratch.h"
#include "platform/streaming/TextLexer.h"
#include "platform/streaming/Unicode.h"
#include "platform/streaming/Writer.h"

namespace streaming {

namespace {

using Kind = TextLexer::Kind;

// Reading a float exactly is slow, and a form holds the same few values over and over: the
// values of recently read number texts are kept, keyed by the text and its suffix.
struct FloatEntry {
  std::string text;
  char suffix = '\0';
  bool used = false;
  long double extended = 0;
  double dbl = 0;
  float single = 0;
  std::int64_t currency = 0;
};

// What a parse works in besides its output, kept from form to form (Scratch.h).
struct TextScratch {
  // The string being joined, and the lexer's: the two pairs trade places at every string, so
  // that no string is copied.
  std::string bytes, lexBytes;
  std::u16string chars, lexChars;
  std::string binary;  // a binary value's bytes
  std::array<FloatEntry, 64> floats;

  void Keep() {
    detail::DropIfLarge(bytes);
    detail::DropIfLarge(lexBytes);
    detail::DropIfLarge(chars);
    detail::DropIfLarge(lexChars);
    detail::DropIfLarge(binary);
  }
};

class TextToBinary {
 public:
  TextToBinary(TextLexer& lex, TWriter& w, std::string_view text = {},
               std::vector<TextPropertyExtent>* extents = nullptr, TextEncoding encoding = TextEncoding::Ansi)
      : lex_(lex),
        w_(w),
        text_(text),
        extents_(extents),
        utf8_(encoding == TextEncoding::Utf8),
        bytes_(scratch_->bytes),
        chars_(scratch_->chars),
        binary_(scratch_->binary),
        floats_(scratch_->floats) {
    for (FloatEntry& e : floats_) e.used = false;
    // The lexer works in the kept buffers too (its current token is no string: a text starts
    // with a keyword, or fails at its first token).
    lex_.TakeString(scratch_->lexBytes, scratch_->lexChars);
  }
  ~TextToBinary() { lex_.TakeString(scratch_->lexBytes, scratch_->lexChars); }
  TextToBinary(const TextToBinary&) = delete;
  TextToBinary& operator=(const TextToBinary&) = delete;

  // Parses the root object and returns its class name (a view into the text).
  std::string_view Root() {
    std::string_view className = Object();
    if (lex_.kind() != Kind::End) lex_.Error("text after the end of the root object: " + lex_.Describe());
    return className;
  }

 private:
  void Enter() {
    if (++depth_ > kMaxNesting) lex_.Error("nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }

  using Keyword = TextLexer::Keyword;
  // A keyword, unless it is a property of that name ("End = 1").
  bool At(Keyword k) { return lex_.keyword() == k && !lex_.NextIsEquals(); }
  bool AtObjectOrEnd() {
    Keyword k = lex_.keyword();
    return k != Keyword::None && k != Keyword::Item && !lex_.NextIsEquals();
  }

  // The identifier, a view into the text (which outlives the parse).
  std::string_view Ident(const char* what) {
    if (lex_.kind() != Kind::Ident) lex_.Expected(what);
    std::string_view s = lex_.text();
    lex_.Next();
    return s;
  }

  void Expect(char c) {
    if (!lex_.Is(c)) lex_.Expected(std::string("'") + c + "'");
    lex_.Next();
  }

  // "[n]" after a class name or an item keyword.
  std::int64_t Index() {
    lex_.Next();
    if (lex_.kind() != Kind::Integer) lex_.Expected("an integer");
    std::int64_t v = lex_.integer();
    if (v < INT32_MIN || v > INT32_MAX) lex_.Error("integer out of range: " + lex_.Describe());
    lex_.Next();
    Expect(']');
    return v;
  }

  std::string_view Object() {
    Enter();
    std::uint8_t flags = 0;
    const Keyword k = lex_.keyword();
    if (k == Keyword::Inherited) {
      flags = 1;
    } else if (k == Keyword::Inline) {
      flags = 4;
    } else if (k != Keyword::Object) {
      lex_.Expected("'object', 'inherited' or 'inline'");
    }
    lex_.Next();
    std::string_view name = Ident("an object name or class name");
    std::string_view className;
    if (lex_.Is(':')) {
      lex_.Next();
      className = Ident("a class name");
    } else {
      className = name;
      name = {};
    }
    std::int64_t position = 0;
    if (lex_.Is('[')) {
      flags |= 2;
      position = Index();
    }
    // A class name of 240 bytes or more would start with a length byte that reads as the
    // prefix, so it gets a prefix without flags.
    if (flags != 0 || className.size() >= 0xF0) {
      w_.WriteByte(static_cast<std::uint8_t>(0xF0 | flags));
      if (flags & 2) w_.WriteInteger(position);
    }
    WriteName(className);
    WriteName(name);
    while (!AtObjectOrEnd()) Property();
    w_.WriteListEnd();
    while (!At(Keyword::End)) Object();
    w_.WriteListEnd();
    lex_.Next();
    --depth_;
    return className;
  }

  void WriteName(std::string_view name) {
    if (name.size() > 255) lex_.Error("name longer than 255 characters");
    w_.WriteStr(name);
  }

  void Property() {
    if (lex_.kind() != Kind::Ident) lex_.Expected("a property name, 'object' or 'end'");
    std::string_view name = lex_.text();  // a view into the text, which outlives the parse
    const std::size_t slot = extents_ ? BeginExtent(name) : 0;
    if (!lex_.NextAfterEquals()) {
      lex_.Next();
      Expect('=');
    }
    WriteName(name);
    Value();
    if (extents_) EndExtent(slot);
  }

  std::size_t BeginExtent(std::string_view name) {
    extents_->push_back({static_cast<std::size_t>(name.data() - text_.data()), 0});
    return extents_->size() - 1;
  }
  // The value ended where the blanks before the current token begin.
  void EndExtent(std::size_t slot) {
    std::size_t end = static_cast<std::size_t>(lex_.text().data() - text_.data());
    while (end > 0 && text_[end - 1] != 0 && static_cast<unsigned char>(text_[end - 1]) <= ' ') --end;
    (*extents_)[slot].end = end;
  }

  void Value() {
    switch (lex_.kind()) {
      case Kind::Integer:
        w_.WriteInteger(lex_.integer());
        lex_.Next();
        return;
      case Kind::Float:
        Float();
        lex_.Next();
        return;
      case Kind::String:
        String();
        return;
      case Kind::Ident:
        // A keyword here means a property line lost its value (a bare "Name =").
        if (const Keyword k = lex_.keyword();
            k == Keyword::End || k == Keyword::Object || k == Keyword::Inherited)
          lex_.Expected("a value");
        if (lex_.text().size() > 255) lex_.Error("identifier longer than 255 characters");
        w_.WriteIdent(lex_.text());
        lex_.Next();
        return;
      case Kind::Char:
        break;
      case Kind::End:
        lex_.Expected("a value");
    }
    switch (lex_.ch()) {
      case '(':
        Enter();
        lex_.Next();
        w_.WriteListBegin();
        while (!lex_.Is(')')) {
          // Null is written as 00, which a reader takes for the end of the list.
          if (lex_.IsKeyword("null")) lex_.Error("Null cannot be a list item");
          Value();
        }
        w_.WriteListEnd();
        lex_.Next();
        --depth_;
        return;
      case '[': {
        lex_.Next();
        w_.WriteValue(vaSet);
        if (!lex_.Is(']')) {
          for (;;) {
            std::string_view element = Ident("a set element");
            if (element.empty() || element.size() > 255) lex_.Error("invalid set element");
            w_.WriteStr(element);
            if (lex_.Is(']')) break;
            Expect(',');
          }
        }
        w_.WriteByte(0);
        lex_.Next();
        return;
      }
      case '{':
        w_.WriteBinary(lex_.ReadBinary(binary_));
        return;
      case '<':
        Collection();
        return;
      default:
        lex_.Expected("a value");
    }
  }

  void Float() {
    std::string_view number = lex_.number();
    char suffix = lex_.suffix();
    std::uint64_t h = 1469598103934665603ULL ^ static_cast<unsigned char>(suffix);
    for (char c : number) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    FloatEntry& e = floats_[static_cast<std::size_t>(h >> 56) % floats_.size()];
    if (!e.used || e.suffix != suffix || e.text != number) {
      bool ok = false;
      switch (suffix) {
        case 's':
          if (auto v = ParseSingle(number); v && std::isfinite(*v)) e.single = *v, ok = true;
          break;
        case 'c':
          if (auto v = ParseCurrency(number)) e.currency = *v, ok = true;
          break;
        case 'd':
          if (auto v = ParseDate(number); v && std::isfinite(*v)) e.dbl = *v, ok = true;
          break;
        default:
          if (auto v = ParseExtended(number); v && std::isfinite(*v)) e.extended = *v, ok = true;
          break;
      }
      if (!ok) {
        e.used = false;
        lex_.Error("number out of range: " + lex_.Describe());
      }
      e.text.assign(number);
      e.suffix = suffix;
      e.used = true;
    }
    switch (suffix) {
      case 's':
        w_.WriteSingle(e.single);
        break;
      case 'c':
        w_.WriteCurrency(e.currency);
        break;
      case 'd':
        w_.WriteDate(e.dbl);
        break;
      default:
        w_.WriteFloat(e.extended);
        break;
    }
  }

  // The characters of an 8-bit string: its bytes, or in a UTF-8 form the UTF-8 they hold.
  void AppendChars(std::u16string& chars, const std::string& bytes) const {
    if (utf8_)
      chars += Utf8ToUtf16(bytes);
    else
      chars.append(reinterpret_cast<const unsigned char*>(bytes.data()),
                   reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size());
  }

  void String() {
    bool wide = lex_.wide();
    std::string& bytes = bytes_;
    std::u16string& chars = chars_;
    lex_.TakeString(bytes, chars);
    lex_.Next();
    while (lex_.Is('+')) {
      lex_.Next();
      if (lex_.kind() != Kind::String) lex_.Expected("a string after '+'");
      if (lex_.wide() && !wide) {
        wide = true;
        chars.clear();
        AppendChars(chars, bytes);
      }
      if (wide) {
        if (lex_.wide())
          chars += lex_.chars();
        else
          AppendChars(chars, lex_.bytes());
      } else {
        bytes += lex_.bytes();
      }
      lex_.Next();
    }
    if (wide)
      w_.WriteWideString(chars);
    else
      w_.WriteString(bytes);
  }

  void Collection() {
    Enter();
    lex_.Next();
    w_.WriteValue(vaCollection);
    while (!lex_.Is('>')) {
      if (lex_.keyword() != Keyword::Item) lex_.Expected("'item' or '>'");
      lex_.Next();
      if (lex_.Is('[')) w_.WriteInteger(Index());
      w_.WriteListBegin();
      while (!At(Keyword::End)) Property();
      w_.WriteListEnd();
      lex_.Next();
    }
    w_.WriteListEnd();
    lex_.Next();
    --depth_;
  }

  TextLexer& lex_;
  TWriter& w_;
  std::string_view text_;                     // only needed for the extents
  std::vector<TextPropertyExtent>* extents_;  // null unless asked for
  bool utf8_ = false;
  int depth_ = 0;
  detail::TBorrowedScratch<TextScratch> scratch_;
  std::string& bytes_;  // the string being joined
  std::u16string& chars_;
  std::string& binary_;
  std::array<FloatEntry, 64>& floats_;
};

std::string readAll(TStream& input) {
  std::string text;
  char buffer[65536];
  for (;;) {
    std::int64_t n = input.Read(buffer, sizeof buffer);
    if (n < 0) throw rtl::EReadError("Stream read error");
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The writer's stream: appends to a string, which then holds the stream's bytes and nothing else.
class StringSink : public TStream {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (count <= 0) return 0;
    out_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    // Only where it stands: the end.
    const auto end = static_cast<std::int64_t>(out_.size());
    return (origin == TSeekOrigin::soBeginning ? offset : end + offset) == end ? end : -1;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(out_.size()); }

 private:
  std::string& out_;
};

// Appends the binary stream of a text to `out`; returns the root's class (a view into the text).
std::string_view convert(std::string_view text, std::string& out,
                         TextEncoding encoding = TextEncoding::Ansi) {
  // A stream is about half its text (names and values lose their blanks, hex digits halve):
  // room for that up front. A buffer kept from an earlier form may have it already.
  out.reserve(out.size() + text.size() / 2 + 64);
  StringSink sink(out);
  unsigned char buffer[16384];
  TWriter w(sink, buffer, sizeof buffer);
  w.WriteSignature();
  TextLexer lex(text, encoding);
  std::string_view className = TextToBinary(lex, w, {}, nullptr, encoding).Root();
  w.FlushBuffer();
  return className;
}

// The root object's class name as the parse will find it, or empty where the text does not
// begin with an object header (the parse then fails with its own message).
std::string_view rootClassName(std::string_view text) {
  try {
    TextLexer lex(text);
    if (lex.keyword() != TextLexer::Keyword::Object && lex.keyword() != TextLexer::Keyword::Inherited &&
        lex.keyword() != TextLexer::Keyword::Inline)
      return {};
    lex.Next();
    if (lex.kind() != Kind::Ident) return {};
    std::string_view name = lex.text();
    lex.Next();
    if (!lex.Is(':')) return name;
    lex.Next();
    return lex.kind() == Kind::Ident ? lex.text() : std::string_view();
  } catch (const rtl::EReadError&) {
    return {};
  }
}

void appendResourceHeader(std::string& out, std::string_view className, std::uint32_t streamSize) {
  out.append("\xFF\x0A", 2);
  out.push_back('\0');
  for (char c : className) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  out.push_back('\0');
  out.append("\x30\x10", 2);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(streamSize >> (8 * i)));
}

// Appends the form file of a text to `out` (empty or not).
void textToResource(std::string_view text, std::string& out, TextEncoding encoding) {
  // The header goes first into the same buffer, with the stream's size filled in at the end,
  // so that the stream is not copied behind it; the root's class is read ahead for it.
  const std::size_t start = out.size();
  std::string_view guessed = rootClassName(text);
  appendResourceHeader(out, guessed, 0);
  const std::size_t headerSize = out.size() - start;
  std::string_view className = convert(text, out, encoding);
  std::size_t size = out.size() - start - headerSize;
  if (size > 0xFFFFFFFFu) throw rtl::EWriteError("Stream write error");
  if (className.size() == guessed.size()) {
    // The usual case: the same name, upper-cased in place, and the size.
    char* h = out.data() + start;
    for (std::size_t i = 0; i < className.size(); ++i) {
      char c = className[i];
      h[3 + i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    for (std::size_t i = 0; i < 4; ++i) h[headerSize - 4 + i] = static_cast<char>(size >> (8 * i));
    return;
  }
  std::string actual;
  appendResourceHeader(actual, className, static_cast<std::uint32_t>(size));
  out.replace(start, headerSize, actual);
}

// Into a caller's buffer: replaced by the result, emptied on an error, its capacity kept.
template <class Convert>
void intoBuffer(std::string_view text, std::string& out, Convert convert) {
  if (detail::Overlaps(text, out)) {
    const std::string copy(text);
    intoBuffer(copy, out, convert);
    return;
  }
  out.clear();
  try {
    convert(text, out);
  } catch (...) {
    out.clear();
    throw;
  }
}

}  // namespace

std::string ResourceHeader(std::string_view className, std::uint32_t streamSize) {
  std::string h;
  appendResourceHeader(h, className, streamSize);
  return h;
}

std::vector<TextPropertyExtent> TextPropertyExtents(std::string_view text, TextEncoding encoding) {
  std::vector<TextPropertyExtent> extents;
  TMemoryStream out;
  TWriter w(out);
  w.WriteSignature();
  TextLexer lex(text, encoding);
  TextToBinary(lex, w, text, &extents, encoding).Root();
  return extents;
}

std::string ObjectTextToBinary(std::string_view text) {
  return ObjectTextToBinary(text, TextEncoding::Ansi);
}

std::string ObjectTextToBinary(std::string_view text, TextEncoding encoding) {
  std::string binary;
  convert(text, binary, encoding);
  return binary;
}

std::string TextToResource(std::string_view text) {
  return TextToResource(text, TextEncoding::Ansi);
}

std::string_view LineEndOf(std::string_view text) {
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return "\r\n";
  return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::string TextToResource(std::string_view text, TextEncoding encoding) {
  std::string file;
  textToResource(text, file, encoding);
  return file;
}

void ObjectTextToBinary(std::string_view text, std::string& out, TextEncoding encoding) {
  intoBuffer(text, out, [encoding](std::string_view t, std::string& o) { convert(t, o, encoding); });
}

void TextToResource(std::string_view text, std::string& out, TextEncoding encoding) {
  intoBuffer(text, out, [encoding](std::string_view t, std::string& o) { textToResource(t, o, encoding); });
}

void ObjectTextToBinary(TStream& input, TStream& output) {
  output.WriteBuffer(ObjectTextToBinary(readAll(input)));
}

void TextToResource(TStream& input, TStream& output) {
  output.WriteBuffer(TextToResource(readAll(input)));
}

}  // namespace streaming

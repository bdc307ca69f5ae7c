/*
 * Decodes tagged values from a TStream through a window of bytes: buf_ from pos_ to end_ is read
 * ahead, and bufStart_ is the stream offset of buf_[0]. A typed reader notes Position() first,
 * takes the tag, then pulls the payload with Read or ReadByte, which call Fill when the window
 * runs dry; so a wrong tag is reported at the tag's own offset. 32-bit lengths go through
 * readBytes or ReadView. A buffered stream's own position runs ahead of the reader until the
 * destructor seeks it back, so other code must not move the stream meanwhile.
 */
#include "platform/streaming/Reader.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Unicode.h"

namespace streaming {

namespace {

// Nesting bound for SkipValue; deeper lists can only come from damaged or hostile input.
constexpr int kMaxDepth = 500;

std::string hexByte(unsigned b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

}  // namespace

// The size is taken once, so growth after this point does not count in Remaining or CheckLength.
TReader::TReader(TStream& stream, std::size_t bufSize) : stream_(stream) {
  bufStart_ = stream_.Position();
  size_ = stream_.Size();
  std::string_view fixed;
  if (stream_.FixedContents(fixed) && bufStart_ >= 0 && static_cast<std::size_t>(bufStart_) <= fixed.size()) {
    inPlace_ = true;
    // Shifting buf_ by the start position keeps Position() right in both modes: 100 bytes entered
    // at 40 give bufStart_ 40 and end_ 60.
    buf_ = reinterpret_cast<const unsigned char*>(fixed.data()) + bufStart_;
    end_ = fixed.size() - static_cast<std::size_t>(bufStart_);
  } else {
    // An empty buffer would make Fill report the end of the stream at once.
    own_.resize(std::max<std::size_t>(bufSize, 16));
    buf_ = own_.data();
  }
}

TReader::~TReader() {
  // After 10 bytes consumed out of 4096 read ahead, this moves the stream from 4096 back to 10.
  // The stream must therefore outlive the reader.
  stream_.Seek(Position(), TSeekOrigin::soBeginning);
}

void TReader::Error(std::int64_t offset, const std::string& what) const {
  throw rtl::EReadError("Stream read error at byte " + std::to_string(offset) + ": " + what);
}

void TReader::WrongValue(std::int64_t offset, TValueType found, const char* expected) const {
  Error(offset, std::string("expected ") + expected + ", found " + ValueTypeName(found));
}

// Call it once the length field has been consumed, because Remaining counts from the current
// position. With an unknown size every length passes. A negative Remaining becomes 0 before the
// unsigned cast would make it huge.
void TReader::CheckLength(std::uint64_t length, std::int64_t offset) const {
  if (size_ >= 0 && length > static_cast<std::uint64_t>(std::max<std::int64_t>(0, Remaining())))
    Error(offset, "length " + std::to_string(length) + " runs past the end of the stream");
}

// Call it only with pos_ == end_: unread bytes in the buffer would be lost.
bool TReader::Fill() {
  if (inPlace_) return false;  // every byte is in the buffer already
  // Done before the buffer is replaced, so that Position() stays the same: 0 + 4096 becomes 4096 +
  // 0. At the end of the stream end_ is 0, so further calls change nothing.
  bufStart_ += static_cast<std::int64_t>(end_);
  pos_ = 0;
  std::int64_t n = stream_.Read(own_.data(), static_cast<std::int64_t>(own_.size()));
  end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return end_ > 0;
}

void TReader::Refill() {
  if (!Fill()) Error(Position(), "unexpected end of stream");
}

void TReader::AppendStr(std::string& out) {
  std::size_t n = ReadByte();
  if (end_ - pos_ >= n) {
    out.append(reinterpret_cast<const char*>(buf_ + pos_), n);
    pos_ += n;
    return;
  }
  std::size_t old = out.size();
  out.resize(old + n);
  Read(out.data() + old, n);
}

void TReader::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  // A value may straddle refills or exceed the buffer, hence the loop. A count of 0 succeeds even
  // at the end of the stream.
  while (count > 0) {
    if (pos_ == end_ && !Fill()) Error(Position(), "unexpected end of stream");
    std::size_t n = std::min(count, end_ - pos_);
    std::memcpy(out, buf_ + pos_, n);
    pos_ += n;
    out += n;
    count -= n;
  }
}

// Least significant byte first, whatever the host's order: 10 27 00 00 (hex) gives 10000.
std::uint32_t TReader::ReadUInt32() {
  unsigned char b[4];
  Read(b, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

namespace {

std::uint64_t le64(const unsigned char* b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

}  // namespace

TValueType TReader::NextValue() {
  if (pos_ == end_ && !Fill()) Error(Position(), "unexpected end of stream");
  std::uint8_t b = buf_[pos_];
  if (b > vaLast) Error(Position(), "unknown value tag " + hexByte(b));
  return static_cast<TValueType>(b);
}

TValueType TReader::ReadValue() {
  TValueType t = NextValue();
  ++pos_;
  return t;
}

void TReader::CheckValue(TValueType type) {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  if (t != type) WrongValue(at, t, ValueTypeName(type));
}

void TReader::ReadListBegin() {
  CheckValue(vaList);
}
void TReader::ReadListEnd() {
  CheckValue(vaNull);
}

// The casts to signed types extend the sign: FF as Int8 gives -1 and FE FF as Int16 gives -2. An
// Int64 tag is refused even when its value would fit.
std::int32_t TReader::ReadInteger() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  unsigned char b[4];
  switch (t) {
    case vaInt8:
      return static_cast<std::int8_t>(ReadByte());
    case vaInt16:
      Read(b, 2);
      return static_cast<std::int16_t>(std::uint16_t(b[0] | b[1] << 8));
    case vaInt32:
      Read(b, 4);
      return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                       std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    default:
      WrongValue(at, t, "an integer");
  }
}

std::int64_t TReader::ReadInt64() {
  // Only peeked, because ReadInteger takes the tag itself and reports a wrong one at its offset.
  if (NextValue() != vaInt64) return ReadInteger();
  ++pos_;
  unsigned char b[8];
  Read(b, 8);
  return static_cast<std::int64_t>(le64(b));
}

std::string TReader::ReadStr() {
  std::size_t n = ReadByte();
  std::string s(n, '\0');
  Read(s.data(), n);
  return s;
}

namespace {

// Reads `length` bytes of a value that started at `at`, refusing lengths past the end of the
// stream before allocating anything.
std::string readBytes(TReader& r, std::uint64_t length, std::int64_t at) {
  r.CheckLength(length, at);
  std::string s;
  if (r.Remaining() >= 0) {
    s.resize(static_cast<std::size_t>(length));
    r.Read(s.data(), s.size());
    return s;
  }
  // Size unknown: grow as the bytes arrive, so a bogus length ends at the stream's end.
  char chunk[4096];
  while (length > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof chunk));
    r.Read(chunk, n);
    s.append(chunk, n);
    length -= n;
  }
  return s;
}

}  // namespace

// The view points into the buffer or into scratch, so scratch must live as long as the view, and
// reusing it for another call ends the earlier one.
std::string_view TReader::ReadView(std::uint64_t length, std::int64_t offset, std::string& scratch,
                                   bool longLength) {
  if (end_ - pos_ >= length) {
    std::string_view view(reinterpret_cast<const char*>(buf_ + pos_), static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return view;
  }
  if (longLength) {
    scratch = readBytes(*this, length, offset);
  } else {
    scratch.resize(static_cast<std::size_t>(length));
    Read(scratch.data(), scratch.size());
  }
  return scratch;
}

std::string TReader::ReadString() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  if (t == vaString) return ReadStr();
  if (t == vaLString) return readBytes(*this, ReadUInt32(), at);
  WrongValue(at, t, "an 8-bit string");
}

std::u16string TReader::ReadWideString() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  std::string bytes;
  switch (t) {
    case vaString:
      bytes = ReadStr();
      // Through unsigned char, so that byte E9 widens to 00E9 and not to FFE9.
      return std::u16string(reinterpret_cast<const unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size());
    case vaLString: {
      bytes = readBytes(*this, ReadUInt32(), at);
      auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
      return std::u16string(p, p + bytes.size());
    }
    case vaWString: {
      // 64 bits, so that doubling cannot wrap: 80000000 units (hex) are 100000000 bytes.
      std::uint64_t units = ReadUInt32();
      bytes = readBytes(*this, units * 2, at);
      std::u16string s(static_cast<std::size_t>(units), u'\0');
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      return s;
    }
    case vaUTF8String:
      return Utf8ToUtf16(readBytes(*this, ReadUInt32(), at));
    default:
      WrongValue(at, t, "a string");
  }
}

std::string TReader::ReadIdent() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  switch (t) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    // This byte also ends a list, so a caller inside one must ask EndOfList first.
    case vaNull:
      return "Null";
    default:
      WrongValue(at, t, "an identifier");
  }
}

bool TReader::ReadBoolean() {
  return ReadByte() == vaTrue;
}

long double TReader::ReadFloat() {
  std::int64_t at = Position();
  // Peeked, because the typed readers called below take the tag themselves; just the Extended and
  // the error case step over it here.
  TValueType t = NextValue();
  unsigned char b[10];
  switch (t) {
    case vaExtended:
      ++pos_;
      Read(b, 10);
      return LoadExtended(b);
    case vaDouble:
      return ReadDouble();
    case vaSingle:
      return ReadSingle();
    case vaDate:
      return ReadDate();
    case vaCurrency:
      // A stored 12500 gives 1.25.
      return static_cast<long double>(ReadCurrency()) / 10000.0L;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return static_cast<long double>(ReadInt64());
    default:
      ++pos_;
      WrongValue(at, t, "a float");
  }
}

namespace {

// b must hold sizeof(F) bytes in the host's order. Copying avoids the misaligned access and
// aliasing that a pointer cast would risk.
template <class F>
F bitsTo(const unsigned char* b) {
  F f;
  std::memcpy(&f, b, sizeof f);
  return f;
}

}  // namespace

float TReader::ReadSingle() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  if (t != vaSingle) WrongValue(at, t, "Single");
  unsigned char b[4];
  Read(b, 4);
  return bitsTo<float>(b);
}

double TReader::ReadDouble() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  unsigned char b[10];
  switch (t) {
    case vaDouble:
      Read(b, 8);
      return bitsTo<double>(b);
    case vaExtended:
      Read(b, 10);
      return static_cast<double>(LoadExtended(b));
    case vaSingle:
      Read(b, 4);
      return bitsTo<float>(b);
    default:
      WrongValue(at, t, "Double");
  }
}

double TReader::ReadDate() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  if (t != vaDate) WrongValue(at, t, "Date");
  unsigned char b[8];
  Read(b, 8);
  return bitsTo<double>(b);
}

std::int64_t TReader::ReadCurrency() {
  std::int64_t at = Position();
  TValueType t = ReadValue();
  if (t != vaCurrency) WrongValue(at, t, "Currency");
  unsigned char b[8];
  Read(b, 8);
  return static_cast<std::int64_t>(le64(b));
}

std::string TReader::ReadBinary() {
  std::int64_t at = Position();
  CheckValue(vaBinary);
  return readBytes(*this, ReadUInt32(), at);
}

std::vector<std::string> TReader::ReadSet() {
  CheckValue(vaSet);
  std::vector<std::string> names;
  for (;;) {
    std::string name = ReadStr();
    // A zero length byte ends the set: 01 41 02 42 43 00 (hex) gives A and BC. Duplicates are
    // kept, in stream order.
    if (name.empty()) return names;
    names.push_back(std::move(name));
  }
}

void TReader::ReadSignature() {
  std::int64_t at = Position();
  char sig[4];
  Read(sig, 4);
  if (std::memcmp(sig, "TPF0", 4) != 0) Error(at, "invalid stream format (no TPF0 signature)");
}

void TReader::SkipValue() {
  SkipValue(0);
}

void TReader::SkipValue(int depth) {
  std::int64_t at = Position();
  // Each list or collection adds one level of recursion, so this bound protects the call stack.
  // The outermost value has depth 0, so depth 500 still passes and 501 raises.
  if (depth > kMaxDepth) Error(at, "values nested deeper than " + std::to_string(kMaxDepth) + " levels");
  TValueType t = ReadValue();
  unsigned char b[10];
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      return;
    case vaList:
      while (!EndOfList()) SkipValue(depth + 1);
      // EndOfList only peeked at the closing 00.
      ++pos_;
      return;
    case vaInt8:
      Read(b, 1);
      return;
    case vaInt16:
      Read(b, 2);
      return;
    case vaInt32:
    case vaSingle:
      Read(b, 4);
      return;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency:
      Read(b, 8);
      return;
    case vaExtended:
      Read(b, 10);
      return;
    case vaString:
    case vaIdent:
      ReadStr();
      return;
    case vaLString:
    case vaBinary:
    case vaUTF8String:
      readBytes(*this, ReadUInt32(), at);
      return;
    case vaWString:
      readBytes(*this, std::uint64_t(ReadUInt32()) * 2, at);
      return;
    case vaSet:
      while (!ReadStr().empty()) {
      }
      return;
    case vaCollection:
      // An item is an optional integer, then a list of name and value pairs ended by 00; another
      // 00 ends the collection. An Int64 in front is not accepted and fails in ReadListBegin.
      while (!EndOfList()) {
        TValueType n = NextValue();
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue(depth + 1);
        }
        ++pos_;
      }
      ++pos_;
      return;
  }
}

}  // namespace streaming

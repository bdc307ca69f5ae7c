/*
 * Encodes values as a tag byte and a payload, and gathers the bytes in a buffer that goes to the
 * stream in blocks. The value methods put out the tag, then pass the payload to WriteByte,
 * WriteStr or Write, which share buf_ and pos_ and flush when room runs out. Nesting and order are
 * not tracked here: the caller writes the signature first and closes each list it opens.
 */
#include "platform/streaming/Writer.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace streaming {

namespace {

// Checks before narrowing, as a cut-off length would make a reader lose its place in the stream.
std::uint32_t checkedLength(std::size_t n) {
  if (n > 0xFFFFFFFFu) throw rtl::EWriteError("Stream write error");
  return static_cast<std::uint32_t>(n);
}

}  // namespace

// Members are initialised in the order they are declared, so own_ must stay declared before buf_
// and size_, which are taken from it.
TWriter::TWriter(TStream& stream, std::size_t bufSize)
    : stream_(stream), own_(std::max<std::size_t>(bufSize, 16)), buf_(own_.data()), size_(own_.size()) {}

TWriter::TWriter(TStream& stream, unsigned char* buffer, std::size_t size)
    : stream_(stream), buf_(buffer), size_(size) {
  if (size_ < 16) {
    own_.resize(16);
    buf_ = own_.data();
    size_ = own_.size();
  }
}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // Nothing can be reported from here; callers that care call FlushBuffer themselves.
  }
}

void TWriter::FlushBuffer() {
  if (pos_ == 0) return;
  std::size_t n = pos_;
  // Reset before the write: if the stream throws, the destructor's flush finds nothing and does
  // not send the same bytes again.
  pos_ = 0;
  flushed_ += static_cast<std::int64_t>(n);
  stream_.WriteBuffer(buf_, static_cast<std::int64_t>(n));
}

void TWriter::WriteSlow(const void* data, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (count > 0) {
    // Flushes only while data is left, so the buffer may end up exactly full. With 30 bytes free,
    // a count of 100 is copied as 30, then 70 after the flush.
    if (pos_ == size_) FlushBuffer();
    std::size_t n = std::min(count, size_ - pos_);
    std::memcpy(buf_ + pos_, p, n);
    pos_ += n;
    p += n;
    count -= n;
  }
}

void TWriter::WriteUInt16(std::uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  Write(b, 2);
}

void TWriter::WriteUInt32(std::uint32_t v) {
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  Write(b, 4);
}

void TWriter::WriteUInt64(std::uint64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  Write(b, 8);
}

// The ranges are signed, so 200 does not fit Int8 and becomes 03 C8 00.
void TWriter::WriteInteger(std::int64_t value) {
  if (value >= -128 && value <= 127) {
    WriteByte(vaInt8);
    WriteByte(static_cast<std::uint8_t>(value));
  } else if (value >= -32768 && value <= 32767) {
    WriteByte(vaInt16);
    WriteUInt16(static_cast<std::uint16_t>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteByte(vaInt32);
    WriteUInt32(static_cast<std::uint32_t>(value));
  } else {
    WriteByte(vaInt64);
    WriteUInt64(static_cast<std::uint64_t>(value));
  }
}

// Reached from WriteStr when the name is too long or may not fit in the space left; the length is
// tested before any byte goes out.
void TWriter::WriteStrSlow(std::string_view value) {
  if (value.size() > 255)
    throw rtl::EWriteError("Cannot write a name of " + std::to_string(value.size()) + " bytes (at most 255)");
  WriteByte(static_cast<std::uint8_t>(value.size()));
  if (!value.empty()) Write(value.data(), value.size());
}

void TWriter::WriteString(std::string_view value) {
  if (value.size() <= 255) {
    WriteByte(vaString);
    WriteStr(value);
  } else {
    WriteByte(vaLString);
    WriteUInt32(checkedLength(value.size()));
    Write(value.data(), value.size());
  }
}

void TWriter::WriteWideString(std::u16string_view value) {
  WriteByte(vaWString);
  // Counts units, not characters: U+1F600 counts as 2 and takes four bytes.
  WriteUInt32(checkedLength(value.size()));
  for (char16_t c : value) WriteUInt16(c);
}

void TWriter::WriteUTF8String(std::string_view utf8) {
  WriteByte(vaUTF8String);
  WriteUInt32(checkedLength(utf8.size()));
  Write(utf8.data(), utf8.size());
}

void TWriter::WriteIdent(std::string_view ident) {
  if (rtl::SameAsciiText(ident, "False")) {
    WriteByte(vaFalse);
  } else if (rtl::SameAsciiText(ident, "True")) {
    WriteByte(vaTrue);
  } else if (rtl::SameAsciiText(ident, "nil")) {
    WriteByte(vaNil);
  } else if (rtl::SameAsciiText(ident, "Null")) {
    // This is the same byte as WriteListEnd writes, so a caller must keep Null out of lists, as
    // TextToBinary::Value does.
    WriteByte(vaNull);
  } else {
    WriteByte(vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteFloat(long double value) {
  unsigned char b[10];
  StoreExtended(value, b);
  WriteExtendedBytes(b);
}

void TWriter::WriteExtendedBytes(const unsigned char* tenBytes) {
  WriteByte(vaExtended);
  Write(tenBytes, 10);
}

void TWriter::WriteSingle(float value) {
  WriteByte(vaSingle);
  // Copied in the host's byte order, which is the stream's little-endian order on x86.
  Write(&value, 4);
}

void TWriter::WriteDouble(double value) {
  WriteByte(vaDouble);
  Write(&value, 8);
}

void TWriter::WriteDate(double value) {
  WriteByte(vaDate);
  Write(&value, 8);
}

// An amount of 1.25 arrives as 12500 and is written as 10 D4 30 and six zero bytes.
void TWriter::WriteCurrency(std::int64_t timesTenThousand) {
  WriteByte(vaCurrency);
  WriteUInt64(static_cast<std::uint64_t>(timesTenThousand));
}

void TWriter::WriteBinary(std::string_view bytes) {
  WriteByte(vaBinary);
  WriteUInt32(checkedLength(bytes.size()));
  Write(bytes.data(), bytes.size());
}

void TWriter::WriteSet(const std::vector<std::string>& names) {
  WriteByte(vaSet);
  // An empty name would write the 00 that ends the set, so names must hold none.
  for (const auto& n : names) WriteStr(n);
  WriteByte(0);
}

void TWriter::WriteSignature() {
  Write("TPF0", 4);
}

}  // namespace streaming

#pragma once
// TReader: reads tagged values (see ValueTypes.h for the bytes) from a stream through a
// 4096-byte buffer.
//
// A component stream is "TPF0" and one object. An object is an optional prefix byte
// F0|flags (1 inherited, 2 child position: a tagged integer follows, 4 inline), the class
// name and the object name as short strings without tag (length byte, bytes), its
// properties (a short-string name, then one tagged value) ended by 00, its children
// (objects) ended by 00.
//
// Every error is an rtl::EReadError whose message names the byte offset (the position in
// the stream) where the offending value starts. 8-bit reads refuse wide strings: a value
// stored as WString or UTF8String is an error for ReadString (the dictionary readers rely
// on that to reject a wide stream at its first value); ReadWideString reads every kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/streaming/Streams.h"
#include "platform/streaming/ValueTypes.h"

namespace streaming {

class TReader {
 public:
  explicit TReader(TStream& stream, std::size_t bufSize = 4096);
  // Leaves the stream positioned just after the last byte consumed.
  ~TReader();
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // The tag of the next value, not consumed; raises at the end of the stream.
  TValueType NextValue();
  // Consumes a tag; raises for a byte that is no tag.
  TValueType ReadValue();
  // True when the next byte is 00 (end of a list, of properties or of children).
  bool EndOfList() { return PeekByte() == vaNull; }
  void ReadListBegin();
  void ReadListEnd();
  // Consumes a tag and raises unless it is `type`.
  void CheckValue(TValueType type);

  std::int32_t ReadInteger();       // Int8, Int16, Int32
  std::int64_t ReadInt64();         // Int8, Int16, Int32, Int64
  std::string ReadString();         // String, LString only
  std::u16string ReadWideString();  // String and LString widened byte by byte, WString, UTF8String decoded
  std::string ReadIdent();          // Ident, and False/True/nil/Null as their names
  // One byte: true when it is the True tag, false for any other byte.
  bool ReadBoolean();
  long double ReadFloat();  // Extended, Double, Single, Date, Currency, or an integer
  float ReadSingle();
  double ReadDouble();
  double ReadDate();
  std::int64_t ReadCurrency();  // the stored value: ten thousand times the amount
  std::string ReadBinary();     // the bytes of a Binary value
  std::vector<std::string> ReadSet();
  // Skips one value of any kind (lists, sets, collections with their contents).
  void SkipValue();

  void ReadSignature();   // "TPF0"
  std::string ReadStr();  // length byte and bytes, no tag
  std::uint8_t ReadByte() {
    if (pos_ == end_) Refill();
    return buf_[pos_++];
  }
  // The next byte, not consumed; raises at the end of the stream.
  std::uint8_t PeekByte() {
    if (pos_ == end_) Refill();
    return buf_[pos_];
  }
  // The next `length` bytes of a value that started at `offset`: in place when the buffer holds
  // them, else read into `scratch`. The view lasts until the next read. A 32-bit length is
  // checked against the stream's size first, as ReadString and ReadBinary check it; a length
  // byte is not (the read itself stops at the end).
  std::string_view ReadView(std::uint64_t length, std::int64_t offset, std::string& scratch, bool longLength);
  // Reads a length byte and appends that many bytes to out.
  void AppendStr(std::string& out);
  void Read(void* buffer, std::size_t count);
  std::uint32_t ReadUInt32();

  // Stream offset of the next byte to be consumed.
  std::int64_t Position() const { return bufStart_ + static_cast<std::int64_t>(pos_); }
  // Bytes left between the position and the end of the stream (-1 when unknown).
  std::int64_t Remaining() const { return size_ < 0 ? -1 : size_ - Position(); }
  [[noreturn]] void Error(std::int64_t offset, const std::string& what) const;
  // Raises unless `length` bytes are left after the position; the value started at `offset`.
  void CheckLength(std::uint64_t length, std::int64_t offset) const;
  TStream& Stream() { return stream_; }

 private:
  bool Fill();
  // Fill, or raise at the end of the stream.
  void Refill();
  [[noreturn]] void WrongValue(std::int64_t offset, TValueType found, const char* expected) const;
  void SkipValue(int depth);

  TStream& stream_;
  // The bytes read ahead: own_, or for a stream of fixed bytes in memory all of them in place.
  std::vector<unsigned char> own_;
  const unsigned char* buf_ = nullptr;
  bool inPlace_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t bufStart_ = 0;
  std::int64_t size_ = -1;
};

}  // namespace streaming

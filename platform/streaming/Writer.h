#pragma once
// TWriter: writes tagged values (see ValueTypes.h for the bytes) to a stream through a
// 4096-byte buffer. Integers take the shortest of Int8/Int16/Int32, Int64 beyond 32 bits;
// 8-bit strings are String up to 255 bytes, LString beyond; the identifiers True, False,
// nil and Null (any letter case) are written as their own tags.
//
// The buffer goes to the stream when it is full, on FlushBuffer and on destruction. The
// destructor cannot report a failed write, so callers that must know call FlushBuffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streaming/Streams.h"
#include "platform/streaming/ValueTypes.h"

namespace streaming {

class TWriter {
 public:
  explicit TWriter(TStream& stream, std::size_t bufSize = 4096);
  // Through the caller's buffer of `size` bytes (at least 16), which outlives the writer.
  TWriter(TStream& stream, unsigned char* buffer, std::size_t size);
  ~TWriter();
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;

  void FlushBuffer();

  void WriteValue(TValueType type) { WriteByte(type); }
  void WriteListBegin() { WriteByte(vaList); }
  void WriteListEnd() { WriteByte(vaNull); }
  void WriteInteger(std::int64_t value);
  void WriteBoolean(bool value) { WriteByte(value ? vaTrue : vaFalse); }
  void WriteString(std::string_view value);
  void WriteWideString(std::u16string_view value);
  void WriteUTF8String(std::string_view utf8);
  void WriteIdent(std::string_view ident);
  void WriteFloat(long double value);  // Extended
  void WriteExtendedBytes(const unsigned char* tenBytes);
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteDate(double value);
  void WriteCurrency(std::int64_t timesTenThousand);
  void WriteBinary(std::string_view bytes);
  void WriteSet(const std::vector<std::string>& names);

  void WriteSignature();  // "TPF0"
  // Length byte and bytes, no tag; raises rtl::EWriteError beyond 255 bytes.
  void WriteStr(std::string_view value) {
    if (value.size() < size_ - pos_ && value.size() <= 255) {
      buf_[pos_++] = static_cast<unsigned char>(value.size());
      if (!value.empty())
        std::memcpy(buf_ + pos_, value.data(), value.size());  // an empty view may have no data
      pos_ += value.size();
    } else {
      WriteStrSlow(value);
    }
  }
  void WriteByte(std::uint8_t b) {
    if (pos_ == size_) FlushBuffer();
    buf_[pos_++] = b;
  }
  void Write(const void* data, std::size_t count) {
    if (size_ - pos_ >= count) {
      std::memcpy(buf_ + pos_, data, count);
      pos_ += count;
    } else {
      WriteSlow(data, count);
    }
  }
  void WriteUInt32(std::uint32_t v);
  void WriteUInt16(std::uint16_t v);
  void WriteUInt64(std::uint64_t v);

  // Bytes written so far, counted from where the stream was when the writer was made.
  std::int64_t Position() const { return flushed_ + static_cast<std::int64_t>(pos_); }

 private:
  void WriteSlow(const void* data, std::size_t count);
  void WriteStrSlow(std::string_view value);

  TStream& stream_;
  std::vector<unsigned char> own_;
  unsigned char* buf_ = nullptr;  // own_, or the caller's
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::int64_t flushed_ = 0;
};

}  // namespace streaming

#pragma once
// Byte streams: the abstract stream the reader and writer work on, a stream over
// bytes held in memory, and a stream over a file.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/StagedFile.h"

namespace streaming {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Transfer up to count bytes; return how many were transferred (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position and returns the new one.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();
  // For a stream over bytes that stay in memory, unchanged, while it lives: sets `bytes` to
  // all of them and returns true, so that a reader may use them in place.
  virtual bool FixedContents(std::string_view& bytes) {
    (void)bytes;
    return false;
  }

  // Transfer exactly count bytes or raise rtl::EReadError / rtl::EWriteError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  void WriteBuffer(std::string_view bytes) {
    WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  // Copies count bytes from source's position (all bytes from its start when count is 0).
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Bytes in memory; the stream grows as it is written past its end.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  void SetSize(std::int64_t size);
  // Room for `size` bytes in all before the bytes move again (no change of Size).
  void Reserve(std::int64_t size) {
    data_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
  }
  void Clear();
  const std::string& Bytes() const { return data_; }
  // Hands the bytes over and leaves the stream empty.
  std::string TakeBytes();

 private:
  std::string data_;
  std::int64_t pos_ = 0;
};

// Reads bytes that the caller keeps alive; writing fails.
class TReadOnlyMemoryStream : public TStream {
 public:
  explicit TReadOnlyMemoryStream(std::string_view bytes) : data_(bytes) {}
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  bool FixedContents(std::string_view& bytes) override {
    bytes = data_;
    return true;
  }

 private:
  std::string_view data_;
  std::int64_t pos_ = 0;
};

// A file opened for reading, or created (truncated) for writing.
// A file read through the runtime layer's file system, or (fmCreate) a new content for it:
// written to a staging file beside it and put in place by Commit (or, when Commit was not
// called, when the stream goes), so a failed write never leaves a half-written file. A
// created stream is written from its start to its end (it seeks only to where it stands).
class TFileStream : public TStream {
 public:
  enum class Mode { fmOpenRead, fmCreate };
  TFileStream(const std::string& fileName, Mode mode);
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const std::string& FileName() const { return fileName_; }
  // A created stream's content in place; raises EFCreateError when it cannot be.
  void Commit();

 private:
  std::string fileName_;
  rtl::TFile file_;                           // fmOpenRead
  std::unique_ptr<rtl::TStagedFile> staged_;  // fmCreate
  std::int64_t written_ = 0;
};

// Whole-file helpers built on TFileStream (same errors).
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, std::string_view bytes);

}  // namespace streaming

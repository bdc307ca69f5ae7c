/*
 * Moves bytes between callers and memory or a file through one Read, Write and Seek interface.
 * ReadBuffer, WriteBuffer and CopyFrom loop over the virtual calls, which may transfer less than
 * asked, and turn a result of zero or below into an exception. Both memory streams hand their
 * bytes and position to the same read and seek helpers. A file being created is appended to a
 * staged file and takes its place at Commit, which the destructor calls when the owner has not.
 */
#include "platform/streaming/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace streaming {

// Seeks to the end and back, so the position survives. A file being created can answer too, as
// these three seeks all aim at the place where it stands.
std::int64_t TStream::Size() {
  std::int64_t here = Position();
  std::int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  auto* p = static_cast<char*>(buffer);
  while (count > 0) {
    std::int64_t n = Read(p, count);
    if (n <= 0) throw rtl::EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    std::int64_t n = Write(p, count);
    if (n <= 0) throw rtl::EWriteError("Stream write error");
    p += n;
    count -= n;
  }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of 0 asks for the whole source, so a computed length of 0 does not mean copy nothing.
  // A negative count copies nothing and is returned as it came.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  char buffer[65536];
  std::int64_t left = count;
  while (left > 0) {
    std::int64_t n = std::min<std::int64_t>(left, sizeof buffer);
    source.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    left -= n;
  }
  return count;
}

// --- TMemoryStream ---

namespace {

// Reading and seeking over bytes in memory, shared by both memory streams.
std::int64_t ReadFromMemory(std::string_view data, std::int64_t& pos, void* buffer, std::int64_t count) {
  const auto size = static_cast<std::int64_t>(data.size());
  // A seek may have left pos past the end, where size - pos would be negative. With 10 bytes, pos
  // 8 and count 5, 2 bytes are read.
  if (count <= 0 || pos >= size) return 0;
  const std::int64_t n = std::min(count, size - pos);
  std::memcpy(buffer, data.data() + pos, static_cast<std::size_t>(n));
  pos += n;
  return n;
}

// Like a file, a memory stream may be positioned past its end; a write there fills the gap with zeros.
std::int64_t SeekInMemory(std::int64_t& pos, std::int64_t size, std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? pos
                                                               : size;
  // A target before the start becomes 0 instead of an error; one past the end is kept.
  pos = std::max<std::int64_t>(0, base + offset);
  return pos;
}

}  // namespace

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  return ReadFromMemory(data_, pos_, buffer, count);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  auto end = static_cast<std::size_t>(pos_ + count);
  // With 4 bytes held, a write of 2 at position 6 resizes to 8 and leaves bytes 4 and 5 zero.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
  pos_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return SeekInMemory(pos_, Size(), offset, origin);
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
  pos_ = std::min(pos_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

std::string TMemoryStream::TakeBytes() {
  std::string out = std::move(data_);
  // A moved-from string has no promised content; Clear makes it empty and resets pos_ with it.
  Clear();
  return out;
}

// --- TReadOnlyMemoryStream ---

std::int64_t TReadOnlyMemoryStream::Read(void* buffer, std::int64_t count) {
  return ReadFromMemory(data_, pos_, buffer, count);
}

std::int64_t TReadOnlyMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return SeekInMemory(pos_, Size(), offset, origin);
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
  if (mode == Mode::fmCreate) {
    staged_ = std::make_unique<rtl::TStagedFile>(fileName, std::string_view());
    return;
  }
  int error = rtl::fs::OpenForReading(fileName, file_);
  // A folder opens fine on Linux but reads fail later; refuse it here as the file system of forms would.
  rtl::TFileInfo info;
  if (!error && rtl::fs::Info(file_, info) == 0 && info.IsFolder()) error = EISDIR;
  if (error) throw rtl::EFOpenError::Of(fileName, rtl::ErrorText(error));
}

TFileStream::~TFileStream() {
  if (!staged_) return;
  try {
    Commit();
  } catch (const std::exception&) {
    // A stream that goes without Commit keeps the old file when the new one cannot be put in place.
  }
}

void TFileStream::Commit() {
  if (!staged_) return;
  // Taking the staged file out first makes Commit a one-time step: after a failure too, a second
  // call and the destructor find nothing to do.
  std::unique_ptr<rtl::TStagedFile> staged = std::move(staged_);
  staged->Flush();
  staged->Commit();
  rtl::TFolderSync folder;
  folder.Add(staged->FolderHandle());
  folder.Sync(staged->Target());
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (!file_.IsOpen() || count <= 0) return file_.IsOpen() ? 0 : -1;
  std::int64_t n = 0;
  // -1 on an error, which ReadBuffer reports like an early end
  if (rtl::fs::ReadSome(file_, buffer, static_cast<std::uint64_t>(count), n) != 0) return -1;
  return n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (!staged_ || count <= 0) return 0;
  if (staged_->Append(std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(count))) !=
      0)
    return 0;
  // Grows only after a successful append, so it stays equal to the position that Seek reports.
  written_ += count;
  return count;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (staged_) {
    // After 100 bytes, offset 100 from the start or 0 from elsewhere returns 100; other targets
    // give -1.
    const std::int64_t to = origin == TSeekOrigin::soBeginning ? offset : written_ + offset;
    return to == written_ ? written_ : -1;
  }
  std::int64_t position = -1;
  const int from = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? 1 : 2;
  return rtl::fs::Seek(file_, offset, from, position) == 0 ? position : -1;
}

std::string ReadFileBytes(const std::string& fileName) {
  TFileStream in(fileName, TFileStream::Mode::fmOpenRead);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    std::int64_t n = in.Read(buffer, sizeof buffer);
    if (n < 0) throw rtl::EReadError("Stream read error");
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
  TFileStream out(fileName, TFileStream::Mode::fmCreate);
  out.WriteBuffer(bytes);
  // Called here so that a failure reaches the caller; the destructor would swallow it.
  out.Commit();
}

}  // namespace streaming

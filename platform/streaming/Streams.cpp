#include "platform/streaming/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#endif

namespace streaming {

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
#ifdef _WIN32
    fd_ = rtl::win32::Open(fileName, O_WRONLY | O_CREAT | O_TRUNC);
#else
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
    if (fd_ < 0) throw rtl::EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  } else {
#ifdef _WIN32
    fd_ = rtl::win32::Open(fileName, mode == Mode::fmOpenRead ? O_RDONLY : O_RDWR);
#else
    fd_ = ::open(fileName.c_str(), (mode == Mode::fmOpenRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
#endif
    // A folder opens fine on Linux but reads fail later; refuse it here as the file system of forms would.
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      errno = EISDIR;
    }
    if (fd_ < 0) throw rtl::EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    return n;  // -1 on an error, which ReadBuffer reports like an early end
  }
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  for (;;) {
    ssize_t n = ::write(fd_, buffer, static_cast<std::size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : n;
  }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                  : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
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
}

}  // namespace streaming

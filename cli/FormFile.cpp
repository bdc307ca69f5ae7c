#include "cli/FormFile.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#endif

#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace cli {

FormKind DetectFormKind(std::string_view bytes) {
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) return FormKind::Resource;
  if (bytes.substr(0, 4) == "TPF0") return FormKind::RawStream;
  return FormKind::Text;
}

std::string FormText(std::string bytes) {
  switch (DetectFormKind(bytes)) {
    case FormKind::Resource:
      return streaming::ResourceToText(bytes);
    case FormKind::RawStream:
      return streaming::ObjectBinaryToText(bytes);
    case FormKind::Text:
      break;
  }
  return bytes;
}

std::string InputName(const std::string& fileName) {
  return fileName == kStandardStream ? "standard input" : fileName;
}

std::string OutputName(const std::string& fileName) {
  return fileName.empty() || fileName == kStandardStream ? "standard output" : fileName;
}

std::string ReadInput(const std::string& fileName) {
  if (fileName != kStandardStream) return streaming::ReadFileBytes(fileName);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw rtl::EReadError("Stream read error: " + std::generic_category().message(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

namespace {

std::string SystemReason(int error) {
  return error ? std::generic_category().message(error) : std::string("write error");
}

// A device or a pipe named as the output, written where it is; its own errors keep the
// system's reason.
void WriteFile(const std::string& fileName, std::string_view bytes) {
#ifdef _WIN32
  const int fd = rtl::win32::Open(fileName, O_WRONLY | O_CREAT | O_TRUNC);
#else
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
  if (fd < 0) throw EOutputError(fileName, "cannot write: " + SystemReason(errno));
  if (const int error = rtl::WriteAll(fd, bytes)) {
    ::close(fd);
    throw EOutputError(fileName, "cannot write: " + SystemReason(error));
  }
  if (::close(fd) != 0) throw EOutputError(fileName, "cannot write: " + SystemReason(errno));
}

}  // namespace

void FlushStandardOutput(std::ostream& out) {
  errno = 0;
  out.flush();
  if (!out) throw EOutputError(OutputName(""), "cannot write: " + SystemReason(errno));
}

void WriteOutput(const std::string& fileName, std::string_view bytes, std::ostream& out) {
  if (fileName.empty() || fileName == kStandardStream) {
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EOutputError(OutputName(fileName), "cannot write: " + SystemReason(errno));
    FlushStandardOutput(out);
    return;
  }
  // A regular file (or a new one) is replaced by a staged write, so a failed write (a full
  // disk) leaves the old output as it was; a device or a pipe is written where it is.
  struct stat st {};
#ifdef _WIN32
  if (rtl::win32::Stat(fileName, st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
#else
  if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
#endif
    WriteFile(fileName, bytes);
    return;
  }
  try {
    rtl::ReplaceFile(fileName, bytes);
  } catch (const rtl::EStagedWriteError& e) {
    throw EOutputError(fileName, "cannot write: " + e.Reason());
  }
}

void ReportError(std::ostream& err, const std::string& fileName, const std::string& message) {
  err << ShownName(fileName) << ": " << OneLine(message) << '\n';
}

}  // namespace cli

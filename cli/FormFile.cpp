#include "cli/FormFile.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/rtl/Exceptions.h"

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

// The output file written whole; its own errors keep the system's reason.
void WriteFile(const std::string& fileName, std::string_view bytes) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EOutputError(fileName, "cannot write: " + SystemReason(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw EOutputError(fileName, "cannot write: " + SystemReason(error));
    }
    done += static_cast<size_t>(n);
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
  WriteFile(fileName, bytes);
}

namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: {
      const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
      out.append(octal, sizeof octal);
    }
  }
}

}  // namespace

std::string ShownName(std::string_view name) {
  if (std::none_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
    return std::string(name);
  std::string out = "\"";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (IsControl(c)) {
      AppendEscape(out, c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string OneLine(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (const char ch : message) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == '\n')
      out += ' ';
    else if (IsControl(c))
      AppendEscape(out, c);
    else
      out += ch;
  }
  return out;
}

void ReportError(std::ostream& err, const std::string& fileName, const std::string& message) {
  err << ShownName(fileName) << ": " << OneLine(message) << '\n';
}

}  // namespace cli

#include "cli/FormFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace cli {

FormKind DetectFormKind(std::string_view bytes) {
  const FormKind kind = streaming::ClassifyForm(bytes).kind;
  return kind == FormKind::Neither ? FormKind::Text : kind;
}

std::string FormText(std::string bytes) {
  switch (DetectFormKind(bytes)) {
    case FormKind::Resource:
      return streaming::ResourceToText(bytes);
    case FormKind::RawStream:
      return streaming::ObjectBinaryToText(bytes);
    case FormKind::Text:
    case FormKind::Neither:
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
  if (const int error = rtl::fs::ReadStandardInput(bytes))
    throw rtl::EReadError("Stream read error: " + rtl::ErrorText(error));
  return bytes;
}

namespace {

std::string SystemReason(int error) {
  return error ? rtl::ErrorText(error) : std::string("write error");
}

// A device or a pipe named as the output, written where it is; its own errors keep the
// system's reason.
void WriteFile(const std::string& fileName, std::string_view bytes) {
  rtl::TFile file;
  if (const int error = rtl::fs::OpenForWritingInPlace(fileName, file))
    throw EOutputError(fileName, "cannot write: " + SystemReason(error));
  if (const int error = rtl::fs::WriteAll(file, bytes))
    throw EOutputError(fileName, "cannot write: " + SystemReason(error));
  if (const int error = file.Close()) throw EOutputError(fileName, "cannot write: " + SystemReason(error));
}

}  // namespace

void FlushStandardOutput(std::ostream& out) {
  // Cleared so that a value left by an earlier, unrelated call is not reported as the reason.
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
  rtl::TFileInfo info;
  if (rtl::fs::Stat(fileName, info) == 0 && !info.IsRegular() && !info.IsFolder()) {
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

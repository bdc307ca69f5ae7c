#include "cli/FormFile.h"

#include "platform/rtl/StagedFile.h"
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

std::string ReadInput(const std::string& fileName) {
  return streaming::ReadFileBytes(fileName);
}

void WriteOutput(const std::string& fileName, std::string_view bytes, std::ostream& out) {
  if (fileName.empty()) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return;
  }
  // Staged: a failed write (a full disk) leaves the old output as it was.
  rtl::ReplaceFile(fileName, bytes);
}

void ReportError(std::ostream& err, const std::string& fileName, const std::string& message) {
  std::string line = message;
  // Keep it one line whatever the message holds.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  err << fileName << ": " << line << '\n';
}

}  // namespace cli

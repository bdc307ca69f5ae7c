#pragma once
// Form files as the commands see them: the kind told from the bytes, reading a whole input,
// writing a whole output (standard output when no file is named), and one-line errors.

#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

enum class FormKind { Resource, RawStream, Text };

// FF first: a form file with its resource header; "TPF0" first: a bare stream; else text.
FormKind DetectFormKind(std::string_view bytes);
// The text form of a form file's bytes of any kind: a binary form converted, a text form as
// it stands (not yet checked).
std::string FormText(std::string bytes);

std::string ReadInput(const std::string& fileName);
// Writes bytes to the file (staged: a failed write leaves an old file as it was; raises
// EFCreateError naming the file and the reason), or to `out` when fileName is empty.
void WriteOutput(const std::string& fileName, std::string_view bytes, std::ostream& out);

// "<file>: <message>" on one line.
void ReportError(std::ostream& err, const std::string& fileName, const std::string& message);

}  // namespace cli

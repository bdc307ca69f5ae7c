#pragma once
// Form files as the commands see them: the kind told from the bytes, reading a whole input,
// writing a whole output (standard output when no file is named), and one-line errors.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/streaming/FormKind.h"

namespace cli {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The codec's kinds (the one classifier's, platform/streaming/FormKind.h).
using FormKind = streaming::TFormFileKind;

// A form file with its resource header, a bare stream, else text (never Neither: what is no
// binary form is read as text, whose reader says what is wrong with it).
FormKind DetectFormKind(std::string_view bytes);
// The text form of a form file's bytes of any kind: a binary form converted, a text form as
// it stands (not yet checked).
std::string FormText(std::string bytes);

// "-" stands for standard input as an input and for standard output as an output.
constexpr const char* kStandardStream = "-";
// The name a message gives a file: "standard input" / "standard output" for "-".
std::string InputName(const std::string& fileName);
std::string OutputName(const std::string& fileName);

// The whole input; "-" reads standard input to its end.
std::string ReadInput(const std::string& fileName);

// A failed write of an output: `Output()` names it, the message gives the system's reason.
class EOutputError : public std::runtime_error {
 public:
  EOutputError(std::string output, const std::string& reason)
      : std::runtime_error(reason), output_(std::move(output)) {}
  const std::string& Output() const { return output_; }

 private:
  std::string output_;
};

// Writes bytes to the file (staged: a failed write leaves an old file as it was), or to `out`
// when fileName is empty or "-"; raises EOutputError naming the output with the reason.
void WriteOutput(const std::string& fileName, std::string_view bytes, std::ostream& out);
// Flushes `out` (standard output); raises EOutputError naming it when the system refused.
void FlushStandardOutput(std::ostream& out);

// Names and messages as every message shows them (see the runtime layer).
using rtl::OneLine;
using rtl::ShownName;

// "<file>: <message>" on one line, the name as ShownName shows it.
void ReportError(std::ostream& err, const std::string& fileName, const std::string& message);

}  // namespace cli

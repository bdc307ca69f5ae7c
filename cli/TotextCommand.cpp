#include "cli/TotextCommand.h"

#include <exception>
#include <utility>

#include "cli/FormFile.h"
#include "convert/TextForms.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTotext(const TotextOptions& options, std::ostream& out, std::ostream& err) {
  try {
    std::string bytes = ReadInput(options.input);
    // Bytes that are no form of any kind fail as the in-place form and convert fail them.
    if (streaming::ClassifyForm(bytes).kind == FormKind::Neither) RaiseNotAFormFile();
    const bool isText = DetectFormKind(bytes) == FormKind::Text;
    std::string text = FormText(std::move(bytes));
    // A text input is laid out again the designer's way.
    if (isText) text = streaming::ObjectBinaryToText(streaming::ObjectTextToBinary(text));
    WriteOutput(options.output, text, out);
    return kExitOk;
  } catch (const EOutputError& e) {
    ReportError(err, e.Output(), e.what());
    return kExitFailure;
  } catch (const std::exception& e) {
    ReportError(err, InputName(options.input), e.what());
    return kExitFailure;
  }
}

}  // namespace cli

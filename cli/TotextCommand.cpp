#include "cli/TotextCommand.h"

#include <exception>
#include <utility>

#include "cli/FormFile.h"
#include "convert/TextForms.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTotext(const TotextOptions& options, std::ostream& out, std::ostream& err) {
  try {
    std::string bytes = ReadInput(options.input);
    // Bytes that are no form of any kind fail as the in-place form and convert fail them.
    if (streaming::ClassifyForm(bytes).kind == FormKind::Neither) RaiseNotAFormFile();
    // The form's designer is told by its name: the input's, or the output's for standard input.
    const std::string& name = options.input == kStandardStream ? options.output : options.input;
    std::string text;
    switch (DetectFormKind(bytes)) {
      case FormKind::Resource:
        text = streaming::ResourceToText(bytes, streaming::FormTextStyle(name));
        break;
      case FormKind::RawStream:
        text = streaming::ObjectBinaryToText(bytes, streaming::FormTextStyle(name));
        break;
      case FormKind::Text:
        // A text input is laid out again its designer's way, line ends included.
        text = streaming::ObjectBinaryToText(
            streaming::ObjectTextToBinary(bytes, streaming::FormEncodingOf(name)),
            streaming::FormTextStyle(name));
        break;
      case FormKind::Neither:
        break;
    }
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

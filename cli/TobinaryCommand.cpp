#include "cli/TobinaryCommand.h"

#include <exception>

#include "cli/FormFile.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTobinary(const TobinaryOptions& options, std::ostream& out, std::ostream& err) {
  try {
    // Through the text in every case, so that a binary input is checked as thoroughly as a text.
    const std::string bytes = ReadInput(options.input);
    const std::string& name = options.input == kStandardStream ? options.output : options.input;
    // A binary input goes through its text in the form designer's layout (its strings as they
    // are); a text input is read in its form's encoding.
    const bool isText = DetectFormKind(bytes) == FormKind::Text;
    const streaming::TextEncoding encoding =
        isText ? streaming::FormEncodingOf(name) : streaming::TextEncoding::Ansi;
    const std::string text = isText ? bytes : FormText(bytes);
    std::string binary = options.raw ? streaming::ObjectTextToBinary(text, encoding)
                                     : streaming::TextToResource(text, encoding);
    WriteOutput(options.output, binary, out);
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

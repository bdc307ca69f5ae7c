#include "cli/TobinaryCommand.h"

#include <exception>

#include "cli/FormFile.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTobinary(const TobinaryOptions& options, std::ostream& out, std::ostream& err) {
  try {
    // Through the text in every case, so that a binary input is checked as thoroughly as a text.
    const std::string text = FormText(ReadInput(options.input));
    std::string binary = options.raw ? streaming::ObjectTextToBinary(text) : streaming::TextToResource(text);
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

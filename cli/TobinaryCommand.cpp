#include "cli/TobinaryCommand.h"

#include <exception>

#include "cli/FormFile.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTobinary(const TobinaryOptions& options, std::ostream& out, std::ostream& err) {
  try {
    std::string bytes = ReadInput(options.input);
    // Through the text in every case, so that a binary input is checked as thoroughly as a text.
    std::string text;
    switch (DetectFormKind(bytes)) {
      case FormKind::Resource:
        text = streaming::ResourceToText(bytes);
        break;
      case FormKind::RawStream:
        text = streaming::ObjectBinaryToText(bytes);
        break;
      case FormKind::Text:
        text = std::move(bytes);
        break;
    }
    std::string binary = options.raw ? streaming::ObjectTextToBinary(text) : streaming::TextToResource(text);
    WriteOutput(options.output, binary, out);
    return kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, options.input, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

#include "cli/TotextCommand.h"

#include <exception>

#include "cli/FormFile.h"
#include "platform/streaming/ObjectText.h"

namespace cli {

int RunTotext(const TotextOptions& options, std::ostream& out, std::ostream& err) {
  try {
    std::string bytes = ReadInput(options.input);
    std::string text;
    switch (DetectFormKind(bytes)) {
      case FormKind::Resource:
        text = streaming::ResourceToText(bytes);
        break;
      case FormKind::RawStream:
        text = streaming::ObjectBinaryToText(bytes);
        break;
      case FormKind::Text:
        text = streaming::ObjectBinaryToText(streaming::ObjectTextToBinary(bytes));
        break;
    }
    WriteOutput(options.output, text, out);
    return kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, options.input, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

#include "cli/DictTranslateCommand.h"

#include <exception>

#include "cli/DictFile.h"
#include "cli/FormFile.h"

namespace cli {

int RunDictTranslate(const DictTranslateOptions& options, std::ostream& out, std::ostream& err) {
  const std::string path = CommandLinePath(options.file);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    TStatusTranslate status = stNotTranslated;
    std::string translation;
    d->TranslateWord(nullptr, nullptr, options.word, status, ColumnNamed(*d, options.from),
                     ColumnNamed(*d, options.to), translation);
    out << translation << '\n';
    if (status == stTranslated) return kExitOk;
    ReportError(err, path,
                "no translation of \"" + options.word + "\" from " + options.from + " to " + options.to);
    return kExitFailure;
  } catch (const std::exception& e) {
    ReportError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

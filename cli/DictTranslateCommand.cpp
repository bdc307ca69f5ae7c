/*
 * Looks up one word between two named columns of a dictionary, prints the result and lets the exit
 * code tell whether a translation was found.
 */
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
    // Success needs TranslateWord to change this starting value.
    TStatusTranslate status = stNotTranslated;
    std::string translation;
    const std::string word = FromPeople(options.word, "WORD");
    d->TranslateWord(nullptr, nullptr, word, status, ColumnNamed(*d, FromPeople(options.from, "--from")),
                     ColumnNamed(*d, FromPeople(options.to, "--to")), translation);
    // Printed before the status is tested, so a word without a translation still gives its output
    // line.
    out << ForPeople(translation) << '\n';
    if (status == stTranslated) return kExitOk;
    ReportError(err, path,
                "no translation of \"" + options.word + "\" from " + options.from + " to " + options.to);
    return kExitFailure;
  } catch (const std::exception& e) {
    ReportDictError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

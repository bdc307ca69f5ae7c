/*
 * Prints one dictionary's columns and its entry count, and turns any exception thrown on the way
 * into an error line and the failure exit code.
 */
#include "cli/DictInfoCommand.h"

#include <exception>

#include "cli/DictFile.h"
#include "cli/FormFile.h"

namespace cli {

int RunDictInfo(const DictInfoOptions& options, std::ostream& out, std::ostream& err) {
  const std::string path = CommandLinePath(options.file);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    TLanguageList& langs = *d->GetLanguages();
    out << "columns: " << langs.Count() << '\n';
    for (int c = 0; c < langs.Count(); ++c) {
      const TLanguage& l = *langs.Language(c);
      // The loop counter picks both the column and its word list, while the number printed first
      // is the column's own Index.
      out << "  " << l.Index << ": name \"" << ForPeople(l.Name) << "\", caption \"" << ForPeople(l.Caption)
          << "\", tag \"" << ForPeople(l.Tag) << "\", " << (l.Numbered ? "numbered" : "not numbered") << ", "
          << (l.IsRemark ? "remark" : "language") << ", " << d->WordList(c)->Count() << " words\n";
    }
    out << "entries: " << d->EntryCount() << '\n';
    return kExitOk;
  } catch (const std::exception& e) {
    ReportDictError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

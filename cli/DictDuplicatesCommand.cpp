#include "cli/DictDuplicatesCommand.h"

#include <exception>

#include "cli/DictFile.h"
#include "cli/FormFile.h"

namespace cli {

int RunDictDuplicates(const DictDuplicatesOptions& options, std::ostream& out, std::ostream& err) {
  const std::string path = CommandLinePath(options.file);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    rtl::TStringList report;
    d->ReportDuplicates(report);
    // The report opens each column with an empty line; the first one says nothing here.
    for (int i = 0; i < report.Count(); ++i)
      if (i > 0 || !report.Strings(i).empty()) out << ForPeople(report.Strings(i)) << '\n';
    return kExitOk;
  } catch (const std::exception& e) {
    ReportDictError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

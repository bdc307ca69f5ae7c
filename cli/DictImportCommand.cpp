#include "cli/DictImportCommand.h"

#include <exception>

#include "cli/DictCatalog.h"
#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/ExchangeFormats.h"

namespace cli {

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err) {
  const std::string path = CommandLinePath(options.file);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path, options.create);
    const int before = d->EntryCount();
    for (const std::string& input : options.inputs) {
      const std::string in = CommandLinePath(input);
      std::string failure;
      try {
        if (IsCatalogFile(in) && options.kind == kKindByFileName) {
          ImportCatalog(*d, in, CatalogImport{options.update, options.create, options.language}, out);
          continue;
        }
        d->ImportByKind(in, options.kind == kKindByFileName ? ImportKindForFileName(in) : options.kind);
        failure = d->StorageError();
      } catch (const std::exception& e) {
        failure = e.what();  // a workbook that cannot be opened
      }
      if (!failure.empty()) {
        ReportError(err, in, failure);
        ReportError(err, path, "not saved");
        return kExitFailure;
      }
    }
    d->SaveToFile(path);
    if (!d->StorageError().empty()) {
      ReportError(err, path, d->StorageError());
      return kExitFailure;
    }
    out << path << ": " << (d->EntryCount() - before) << " entries added, " << d->EntryCount() << " in all\n";
    return kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

#include "cli/DictExportCommand.h"

#include <exception>

#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/ExchangeFormats.h"

namespace cli {

int RunDictExport(const DictExportOptions& options, std::ostream& /*out*/, std::ostream& err) {
  if (options.wide && !options.byLanguage.empty()) {
    err << "dict export: --wide and --by-language cannot be used together\n";
    return kExitUsage;
  }
  if (options.kind != kKindByFileName && (options.wide || !options.byLanguage.empty())) {
    err << "dict export: --kind cannot be used with --wide or --by-language\n";
    return kExitUsage;
  }
  if (!options.byLanguage.empty() && ExportKindForFileName(options.output) == kExportSpreadsheet) {
    err << "dict export: --by-language writes a text exchange file, not a workbook\n";
    return kExitUsage;
  }
  const std::string path = CommandLinePath(options.file);
  const std::string output = CommandLinePath(options.output);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    if (options.wide)
      d->SaveToFileWide(output);
    else if (!options.byLanguage.empty())
      d->ExportTextByLanguage(output, ColumnNamed(*d, options.byLanguage));
    else
      d->ExportByKind(output, options.kind == kKindByFileName ? ExportKindForFileName(output) : options.kind);
    if (!d->StorageError().empty()) {
      ReportError(err, output, d->StorageError());
      return kExitFailure;
    }
    return kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

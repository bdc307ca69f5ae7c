#include "cli/DictExportCommand.h"

#include <exception>

#include "cli/DictCatalog.h"
#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/ExchangeFormats.h"
#include "platform/rtl/SysUtils.h"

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
  const bool catalog = IsCatalogFile(options.output);
  if (!options.language.empty() && !catalog) {
    err << "dict export: --language writes a PO or XLIFF file (.po, .xlf, .xliff)\n";
    return kExitUsage;
  }
  if (catalog && (options.wide || !options.byLanguage.empty() || options.kind != kKindByFileName)) {
    err << "dict export: a PO or XLIFF file takes --language, not --wide, --by-language or --kind\n";
    return kExitUsage;
  }
  if (!options.language.empty() && options.output.size() >= 4 &&
      rtl::SameText(std::string_view(options.output).substr(options.output.size() - 4), ".pot")) {
    err << "dict export: a .pot file is a template and holds no language\n";
    return kExitUsage;
  }
  const std::string path = CommandLinePath(options.file);
  const std::string output = CommandLinePath(options.output);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    if (catalog)
      ExportCatalog(*d, output, options.language);
    else if (options.wide)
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

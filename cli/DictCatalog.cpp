#include "cli/DictCatalog.h"

#include "cli/DictFile.h"
#include "localiser/Dictionary.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/MessageCatalog.h"
#include "localiser/PoFormat.h"
#include "localiser/XliffFormat.h"

namespace cli {

namespace {

bool IsPo(const std::string& fileName) {
  return ExchangeFormatForFile(fileName).Name == "po";
}

}  // namespace

bool IsCatalogFile(const std::string& fileName) {
  const std::string_view name = ExchangeFormatForFile(fileName).Name;
  return name == "po" || name == "xliff";
}

void ExportCatalog(TItemSession& d, const std::string& output, const std::string& language) {
  const TLanguage* target = language.empty() ? nullptr : &ColumnNamed(d, language);
  if (IsPo(output))
    SavePoFormatFor(d, output, target);
  else
    SaveXliffFormatFor(d, output, target);
}

void ImportCatalog(TItemSession& d, const std::string& input, const CatalogImport& how, std::ostream& out) {
  std::string sourceLanguage;
  const TCatalog catalog = IsPo(input) ? ReadPoFile(input, &sourceLanguage) : ReadXliffFile(input, &sourceLanguage);
  if (!DefaultColumn(d)) {
    if (!how.create) throw ELangException("The dictionary has no language column to match entries by");
    AddCatalogColumn(d, sourceLanguage.empty() ? "English" : sourceLanguage);
  }
  if (!how.update) {
    const int before = d.EntryCount();
    AddCatalogEntries(d, catalog, sourceLanguage);
    out << input << ": " << (d.EntryCount() - before) << " added, " << catalog.Fuzzy << " fuzzy skipped\n";
    return;
  }
  TLanguage* target = nullptr;
  if (!how.language.empty()) {
    const int row = d.GetLanguages()->IndexOf(how.language);
    if (row != -1) target = d.GetLanguages()->Language(row);
  } else {
    if (catalog.Language.empty())
      throw ELangException("The file names no language (a template); give the column with --language");
    target = ColumnForCatalogLanguage(d, catalog.Language);
  }
  if (!target) {
    const std::string wanted = how.language.empty() ? catalog.Language : how.language;
    if (!how.create) throw ELangException("Language not registration.\r\nThis is " + wanted);
    target = &AddCatalogColumn(d, wanted);
    // The caption is the language as the file's header names it.
    if (!catalog.Language.empty() && !how.language.empty()) target->Caption = FromCatalogText(catalog.Language);
  }
  const TCatalogResult r = UpdateFromCatalog(d, catalog, *target);
  out << input << ": " << r.Updated << " updated, " << r.Added << " added, " << r.Unchanged << " unchanged, "
      << r.Fuzzy << " fuzzy skipped\n";
}

}  // namespace cli

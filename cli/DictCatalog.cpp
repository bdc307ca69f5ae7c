/*
 * Moves texts between the dictionary and PO or XLIFF files. An export writes one column's texts as
 * translations. An import first reads the whole file into a catalog, then either adds every
 * message as a new entry or settles on a target column and lets UpdateFromCatalog fill it. The
 * functions treat any format not named "po" as XLIFF, so callers check IsCatalogFormat first. The
 * dictionary changes in memory only; saving it is left to the caller.
 */
#include "cli/DictCatalog.h"

#include <string_view>

#include "cli/DictFile.h"
#include "localiser/Dictionary.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/PoFormat.h"
#include "localiser/XliffFormat.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace cli {

bool IsCatalogFormat(const TExchangeFormat& format) {
  return format.Name == "po" || format.Name == "xliff";
}

bool IsTemplateName(const std::string& fileName) {
  // The size test comes first because the subtraction is unsigned and would wrap on a shorter
  // name. "de.pot" has 6 characters, so the part from position 2, ".pot", is compared.
  return fileName.size() >= 4 && rtl::SameText(std::string_view(fileName).substr(fileName.size() - 4), ".pot");
}

void ExportCatalog(TItemSession& d, const std::string& output, const TExchangeFormat& format,
                   const std::string& language) {
  // A row of -1 means either that no language was asked for or that the dictionary lacks it; the
  // test below tells the two apart by the name.
  const int row = language.empty() ? -1 : d.GetLanguages()->IndexOf(language);
  if (!language.empty() && row == -1) {
    // A language the dictionary has no column for yet: a new translation, every message
    // untranslated, the header naming the language.
    TCatalog catalog = CatalogOf(d, nullptr);
    // A temporary column that never joins the dictionary: it only lets CatalogLanguageOf derive
    // the header's language from a bare name, as it does for real columns.
    TLanguage named;
    named.Name = language;
    catalog.Language = CatalogLanguageOf(named);
    const TLanguage* source = DefaultColumn(d);
    if (format.Name == "po")
      WritePoFile(catalog, output, source ? ToCatalogText(source->Name) : std::string());
    else
      WriteXliffFile(catalog, output, source ? CatalogLanguageOf(*source) : std::string(),
                     rtl::ExtractFileName(output));
    return;
  }
  const TLanguage* target = row == -1 ? nullptr : d.GetLanguages()->Language(row);
  if (format.Name == "po")
    SavePoFormatFor(d, output, target);
  else
    SaveXliffFormatFor(d, output, target);
}

TCatalogResult ImportCatalog(TItemSession& d, const std::string& input, const TExchangeFormat& format,
                             const CatalogImport& how) {
  std::string sourceLanguage;
  const TCatalog catalog =
      format.Name == "po" ? ReadPoFile(input, &sourceLanguage) : ReadXliffFile(input, &sourceLanguage);
  if (!how.update) {
    // Translations whose language the file does not name would be dropped unseen.
    if (how.language.empty() && catalog.Language.empty())
      for (const TCatalogMessage& m : catalog.Messages)
        if (!m.Target.empty())
          throw ELangException("The file has translations but names no language: give the column with --language");
    TCatalogResult r;
    r.Fuzzy = catalog.Fuzzy;
    // Added is the growth of the entry count: 10 entries before and 13 after give 3.
    const int before = d.EntryCount();
    if (how.language.empty()) {
      AddCatalogEntries(d, catalog, FromCatalogText(sourceLanguage));
    } else {
      // The column given on the command line overrides the language in the file, so it is set on a
      // copy of the catalog.
      TCatalog named = catalog;
      named.Language = ToCatalogText(how.language);
      AddCatalogEntries(d, named, FromCatalogText(sourceLanguage));
    }
    r.Added = d.EntryCount() - before;
    return r;
  }
  // Every refusal comes before the first change.
  TLanguage* target = nullptr;
  // A name that is given but has no column leaves target null; whether that is an error or a
  // column to make is decided by the create test below.
  std::string wanted = how.language;
  if (!wanted.empty()) {
    const int row = d.GetLanguages()->IndexOf(wanted);
    if (row != -1) target = d.GetLanguages()->Language(row);
  } else {
    if (catalog.Language.empty())
      throw ELangException("The file names no language (a template): give the column with --language");
    wanted = catalog.Language;
    target = ColumnForCatalogLanguage(d, catalog.Language);
  }
  // Both columns are checked together, before either is made. When both are missing, the message
  // names the default column, as there would be nothing to match entries by.
  if ((!target || !DefaultColumn(d)) && !how.create)
    throw ELangException(!DefaultColumn(d) ? "The dictionary has no language column to match entries by"
                                           : "The dictionary has no column " + wanted);
  if (!DefaultColumn(d)) AddCatalogColumn(d, sourceLanguage.empty() ? "English" : FromCatalogText(sourceLanguage));
  if (!target) {
    target = &AddCatalogColumn(d, wanted);
    // The caption is the language the file's header names ("de": German).
    if (!catalog.Language.empty()) target->Caption = CatalogLanguageName(catalog.Language);
  }
  return UpdateFromCatalog(d, catalog, *target);
}

}  // namespace cli

#include "cli/DictCatalog.h"

#include <string_view>

#include "cli/DictFile.h"
#include "localiser/Dictionary.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace cli {

bool IsCatalogFormat(const TExchangeFormat& format) {
  return format.ReadCatalog != nullptr && format.WriteCatalog != nullptr;
}

bool IsTemplateName(const std::string& fileName) {
  return fileName.size() >= 4 &&
         rtl::SameText(std::string_view(fileName).substr(fileName.size() - 4), ".pot");
}

void ExportCatalog(TItemSession& d, const std::string& output, const TExchangeFormat& format,
                   const std::string& language, const CatalogHeader& header) {
  const int row = language.empty() ? -1 : d.GetLanguages()->IndexOf(language);
  const TLanguage* target = row == -1 ? nullptr : d.GetLanguages()->Language(row);
  TCatalog catalog = CatalogOf(d, target);
  if (!language.empty() && row == -1) {
    // A language the dictionary has no column for yet: a new translation, every message
    // untranslated, the header naming the language.
    TLanguage named;
    named.Name = language;
    catalog.Language = CatalogLanguageOf(named);
  }
  catalog.Project = header.project;
  catalog.Changed = header.changed;
  format.WriteCatalog(catalog, output, DefaultColumn(d));
}

CatalogImportResult ImportCatalog(TItemSession& d, const std::string& input, const TExchangeFormat& format,
                                  const CatalogImport& how) {
  std::string sourceLanguage;
  const TCatalog catalog = format.ReadCatalog(input, &sourceLanguage);
  if (catalog.Messages.empty() && catalog.Fuzzy == 0) throw ELangException("The file holds no message");
  // Every refusal comes before the first change.
  if (!how.update && how.language.empty() && catalog.Language.empty())
    for (const TCatalogMessage& m : catalog.Messages)
      if (!m.Target.empty())
        throw ELangException(
            "The file has translations but names no language: give the column with --language");
  TLanguage* target = nullptr;
  std::string wanted = how.language;
  if (!wanted.empty()) {
    const int row = d.GetLanguages()->IndexOf(wanted);
    if (row != -1) target = d.GetLanguages()->Language(row);
  } else if (!catalog.Language.empty()) {
    wanted = catalog.Language;
    target = ColumnForCatalogLanguage(d, catalog.Language);
  } else if (how.update) {
    throw ELangException("The file names no language (a template): give the column with --language");
  }
  // A plain import makes what it needs (as the text import adds its columns); --update
  // fills columns that are there unless --create.
  const bool create = how.create || !how.update;
  if ((!DefaultColumn(d) || (!target && !wanted.empty())) && !create)
    throw EImportError(TImportProblem::MissingColumn,
                       !DefaultColumn(d) ? "The dictionary has no language column to match entries by"
                                         : "The dictionary has no column " + wanted);
  const std::string sourceName = DefaultColumn(d)         ? DefaultColumn(d)->Name
                                 : sourceLanguage.empty() ? std::string("English")
                                                          : CatalogLanguageName(sourceLanguage);
  CatalogImportResult r;
  CheckCatalogTexts(catalog, rtl::AnsiToUtf8(sourceName),
                    wanted.empty() ? std::string("(none)")
                                   : rtl::AnsiToUtf8(target ? target->Name : CatalogLanguageName(wanted)),
                    how.lossy, how.firstPlural, r.Replaced, r.Cut);
  if (!DefaultColumn(d)) AddCatalogColumn(d, sourceName);
  if (!target && !wanted.empty()) {
    target = &AddCatalogColumn(d, wanted);
    // The caption is the language the file's header names ("de": German).
    if (!catalog.Language.empty()) target->Caption = CatalogLanguageName(catalog.Language);
  }
  // Without a target (a template) the messages fill the default column only.
  const TLanguage& into = target ? *target : *DefaultColumn(d);
  // A dictionary made from forms holds every text they use: a message it lacks is a dead
  // one (an old file), which would come back as a live entry.
  const bool addUnmatched = !HoldsFormTexts(d) || d.EntryCount() == 0;
  const TCatalogResult merged = UpdateFromCatalog(d, catalog, into, !how.update, addUnmatched);
  r.Left = merged.Left;
  r.Added = merged.Added;
  r.Updated = merged.Updated;
  r.Unchanged = merged.Unchanged;
  r.Fuzzy = merged.Fuzzy;
  return r;
}

}  // namespace cli

/*
 * Checks the options of one export, ending each bad combination with a usage exit before the
 * dictionary is opened, then loads the dictionary and hands it to the writer that fits the format
 * and encoding. Opening the file or finding the column can fail against the dictionary's path,
 * while a failure during writing is reported against the output's. Writers that throw and writers
 * that only record an error in the session end in the same failure exit.
 */
#include "cli/DictExportCommand.h"

#include <chrono>
#include <exception>
#include <filesystem>

#include "cli/DictCatalog.h"
#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/ExchangeTable.h"

namespace cli {

namespace {

// The entries that have a text in the column, in its word order, each with a line for every
// column (an empty text after its Tag), as the library's export by language writes them.
std::string ByLanguageBytes(TItemSession& d, const TLanguage& lang, bool utf8) {
  std::string bytes, text;
  const TOneLangList& list = *d.WordList(lang.Index);
  for (int p = 0; p < list.Count(); ++p) {
    for (int c = 0; c < d.GetLanguageCount(); ++c) {
      list.Entry(p)->GetTextAt(c, text);
      // Line breaks inside a text are encoded, so a column stays on one line. Each line has at
      // least its ">", so an empty line can only end an entry: with two columns an entry takes
      // three lines.
      bytes += d.GetLanguages()->Language(c)->Tag + ">" + EncodeLineBreaks(text) + "\r\n";
    }
    bytes += "\r\n";
  }
  // Tags and texts are both in the code page until here, so one conversion covers the whole block.
  return utf8 ? ForPeople(bytes) : bytes;
}

// The header of a PO, XLIFF or TS file comes from the dictionary file: its name and the
// time it was last changed.
CatalogHeader HeaderOf(const std::string& path) {
  CatalogHeader h;
  // "menu.lgf" gives the project "menu".
  h.project = std::filesystem::path(path).stem().string();
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  // With the error code the call does not throw; a file time that cannot be read leaves -1, and
  // the export goes on.
  if (!ec)
    h.changed = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(written).time_since_epoch())
                    .count();
  return h;
}

}  // namespace

int RunDictExport(const DictExportOptions& options, std::ostream& /*out*/, std::ostream& err) {
  const std::optional<bool> utf8 = ChooseUtf8(options.encoding, "dict export", err);
  if (!utf8) return kExitUsage;
  const TExchangeFormat* format = ChooseFormat(options.format, options.output, "dict export", err);
  if (format == nullptr) return kExitUsage;
  // Only a format named by --format can clash with --wide. Without one, --wide wins over the
  // extension, so OUT may be "a.csv" and still become a dictionary file.
  if (options.wide && format->Name != "lgf" && format->Name != "lgf-wide" && !options.format.empty()) {
    err << "dict export: --wide writes a dictionary file, not the " << format->Name << " format\n";
    return kExitUsage;
  }
  // Replaced before the checks below, so that they judge the format really written: --wide with
  // --language is refused here even for a .po name.
  if (options.wide) format = FindExchangeFormat("lgf-wide");
  const bool catalog = IsCatalogFormat(*format);
  if (!options.language.empty() && !catalog) {
    err << "dict export: --language writes a PO or XLIFF file (.po, .xlf, .xliff), not the " << format->Name
        << " format\n";
    return kExitUsage;
  }
  if (!options.language.empty() && IsTemplateName(options.output)) {
    err << "dict export: a .pot file is a template and holds no language\n";
    return kExitUsage;
  }
  if (options.wide && !options.byLanguage.empty()) {
    err << "dict export: --wide and --by-language cannot be used together\n";
    return kExitUsage;
  }
  if (!options.byLanguage.empty() && format->Name != "text") {
    err << "dict export: --by-language writes a text exchange file, not the " << format->Name << " format\n";
    return kExitUsage;
  }
  // This also guards the last branch of the writing step: a format without Write is sure to have
  // Save there.
  if (format->Save == nullptr && format->Write == nullptr) {
    err << "dict export: the " << format->Name << " format is read only, never written\n";
    return kExitUsage;
  }
  const std::string path = CommandLinePath(options.file);
  const std::string output = CommandLinePath(options.output);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionary(path);
    // Looked up outside the inner try, so an unknown column is reported against the dictionary,
    // before any output is written.
    const TLanguage* lang = options.byLanguage.empty()
                                ? nullptr
                                : &ColumnNamed(*d, FromPeople(options.byLanguage, "--by-language"));
    std::string failure;
    try {
      // An error kept from before the export would otherwise be taken by RaiseStorageError below
      // for a failed write.
      d->ClearStorageError();
      if (catalog) {
        ExportCatalog(*d, output, *format,
                      options.language.empty() ? std::string() : FromPeople(options.language, "--language"),
                      HeaderOf(path));
      } else if (lang != nullptr) {
        if (*utf8)
          WriteFileWithBackup(output, ByLanguageBytes(*d, *lang, true));
        else
          d->ExportTextByLanguage(output, *lang);
      } else if (format->Name == "text" && !*utf8) {
        d->ExportText(output);  // the 8-bit format, as the program's own export writes it
      } else if (format->Write != nullptr) {
        format->Write(TableOfDictionary(*d), output, {*utf8, false});
      } else {
        format->Save(*d, output);
      }
      RaiseStorageError(*d);  // what the library's own writers only keep
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty()) {
      ReportError(err, output, MessageForPeople(failure));
      return kExitFailure;
    }
    return kExitOk;
  } catch (const std::exception& e) {
    ReportDictError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

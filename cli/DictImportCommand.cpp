/*
 * Checks the encoding and the format of every input before the dictionary is opened, so a usage
 * error ends the command early. The inputs are then merged one by one into a single dictionary
 * object in memory, each through the catalogue path or the exchange table path, and their counts
 * are summed. The only save comes after the last input, so an exception from any of them skips it.
 * The catch block reports each exception under the name in failedFile, which is moved along as the
 * work proceeds.
 */
#include "cli/DictImportCommand.h"

#include <exception>
#include <filesystem>

#include "cli/DictCatalog.h"
#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

namespace cli {

namespace {

unsigned long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A size the system will not give counts as 0; the error code overload keeps this from throwing.
  return ec ? 0 : static_cast<unsigned long long>(size);
}

// What a person can do about a refused input, on a line of its own.
std::string Hint(const std::exception& e) {
  // The pointer cast gives null for any other exception type. That takes the Other branch and
  // returns an empty text, for which the caller prints no hint.
  const auto* refused = dynamic_cast<const EImportError*>(&e);
  switch (refused ? refused->Problem : TImportProblem::Other) {
    case TImportProblem::CodePage:
      return "set FORMWRIGHT_CODEPAGE to a code page that holds it (the dictionary file keeps 8-bit texts), "
             "or give --lossy to store \"?\" for it";
    case TImportProblem::NotUtf8:
      return "give --encoding ansi for a text file of one byte per character in the code page";
    case TImportProblem::MissingColumn:
      return "--create adds the columns";
    case TImportProblem::TooLong:
      return "a dictionary text holds 254 bytes; give --lossy to store such texts cut to that";
    case TImportProblem::Plural:
      return "give --first-plural to take the first form of each plural message";
    case TImportProblem::Other:
      break;
  }
  return {};
}

// The counts of what --lossy let through, one line per input that lost something.
void ReportLosses(std::ostream& out, const std::string& in, int replaced, int cut) {
  // The two losses are told apart: an input with 3 replaced and 2 cut texts gives two lines.
  if (replaced > 0)
    out << in << ": " << replaced << " texts with characters the code page cannot hold, stored with \"?\"\n";
  if (cut > 0) out << in << ": " << cut << " texts longer than 254 bytes, cut to 254\n";
}

}  // namespace

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<bool> utf8 = ChooseUtf8(options.encoding, "dict import", err);
  if (!utf8) return kExitUsage;
  std::vector<const TExchangeFormat*> formats;
  for (const std::string& input : options.inputs) {
    const TExchangeFormat* f = ChooseFormat(options.format, input, "dict import", err);
    if (f == nullptr) return kExitUsage;
    // A catalogue format may lack a Read function, because its inputs go to ImportCatalog instead.
    if (f->Read == nullptr && !IsCatalogFormat(*f)) {
      err << "dict import: the " << f->Name << " format is written only, never read\n";
      return kExitUsage;
    }
    // One entry per input in the same order, so that formats[i] belongs to inputs[i] in the loop
    // below.
    formats.push_back(f);
  }
  const std::string path = CommandLinePath(options.file);
  // Every failure comes here as an exception: the file it concerns, then what to do.
  std::string failedFile = path;
  try {
    QuietErrorBox quiet;
    // Read, changed and saved under one lock: imports at once all stay.
    const rtl::TUpdateLock lock(path);
    auto d = OpenDictionaryToSave(path, options.create);
    // Taken before the first merge; the message without --update is the difference from this
    // count.
    const int before = d->EntryCount();
    TMergeCounts total;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
      const std::string in = CommandLinePath(options.inputs[i]);
      // Set before the input is touched, so that whatever is thrown while it is read or merged is
      // reported under its name.
      failedFile = in;
      // A name no row claims is read by what the file holds, never blindly as text.
      const TExchangeFormat& format = options.format.empty() ? ExchangeFormatForInput(in) : *formats[i];
      if (IsCatalogFormat(format)) {
        CatalogImport how{
            options.update, options.create,
            options.language.empty() ? std::string() : FromPeople(options.language, "--language"),
            options.lossy, options.firstPlural};
        const CatalogImportResult r = ImportCatalog(*d, in, format, how);
        total.Added += r.Added;
        total.Updated += r.Updated;
        total.Unchanged += r.Unchanged;
        if (r.Fuzzy > 0) out << in << ": " << r.Fuzzy << " fuzzy messages skipped\n";
        if (r.Left > 0) out << in << ": " << r.Left << " messages no form uses, left out\n";
        ReportLosses(out, in, r.Replaced, r.Cut);
      } else {
        TExchangeTable table = format.Read(in, *d->GetLanguages(), {*utf8, options.lossy});
        // Lengths are dealt with while the texts are still in the table, before ApplyTable brings
        // them into the dictionary.
        CheckTableWordLengths(table, options.lossy);
        TApplyOptions apply;
        apply.CreateColumns = options.create;
        apply.Update = options.update;
        apply.FileBytes = FileSize(in);
        const TMergeCounts counts = ApplyTable(*d, table, apply);
        total.Added += counts.Added;
        total.Updated += counts.Updated;
        total.Unchanged += counts.Unchanged;
        ReportLosses(out, in, table.Replaced, table.Cut);
      }
    }
    // From here on a failure concerns the dictionary again, not the last input.
    failedFile = path;
    SaveDictionary(*d, path);
    // Without --update the number comes from the entry counts: 120 before and 150 after prints "30
    // entries added, 150 in all".
    if (options.update)
      out << ShownName(path) << ": " << total.Added << " added, " << total.Updated << " updated, "
          << total.Unchanged << " unchanged, " << d->EntryCount() << " in all\n";
    else
      out << ShownName(path) << ": " << (d->EntryCount() - before) << " entries added, " << d->EntryCount()
          << " in all\n";
    return kExitOk;
  } catch (const std::exception& e) {
    ReportDictError(err, failedFile, e.what());
    // A failure of the dictionary itself needs only the line above. One of an input also gets its
    // hint, if there is one, and a line saying that the dictionary was not saved.
    if (failedFile != path) {
      const std::string hint = Hint(e);
      if (!hint.empty()) ReportError(err, failedFile, hint);
      ReportError(err, path, "not saved");
    }
    return kExitFailure;
  }
}

}  // namespace cli

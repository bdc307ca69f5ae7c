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

namespace cli {

namespace {

unsigned long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<unsigned long long>(size);
}

// What a person can do about a refused input, on a line of its own.
std::string Hint(const std::string& message) {
  if (message.find("cannot hold") != std::string::npos)
    return "set FORMWRIGHT_CODEPAGE to a code page that holds it (the dictionary file keeps 8-bit texts), "
           "or give --lossy to store \"?\" for it";
  if (message.find("which is not UTF-8") != std::string::npos)
    return "give --encoding ansi for a text file of one byte per character in the code page";
  if (message.rfind("The dictionary has no column ", 0) == 0) return "--create adds the columns";
  return {};
}

}  // namespace

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<bool> utf8 = ChooseUtf8(options.encoding, "dict import", err);
  if (!utf8) return kExitUsage;
  std::vector<const TExchangeFormat*> formats;
  for (const std::string& input : options.inputs) {
    const TExchangeFormat* f = ChooseFormat(options.format, input, "dict import", err);
    if (f == nullptr) return kExitUsage;
    if (f->Read == nullptr && f->Load == nullptr) {
      err << "dict import: the " << f->Name << " format is written only, never read\n";
      return kExitUsage;
    }
    if (options.update && f->Read == nullptr && !IsCatalogFormat(*f)) {
      err << "dict import: --update cannot read the " << f->Name << " format\n";
      return kExitUsage;
    }
    formats.push_back(f);
  }
  const std::string path = CommandLinePath(options.file);
  try {
    QuietErrorBox quiet;
    auto d = OpenDictionaryToSave(path, options.create);
    const int before = d->EntryCount();
    TMergeCounts total;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
      const std::string in = CommandLinePath(options.inputs[i]);
      std::string failure;
      try {
        if (IsCatalogFormat(*formats[i])) {
          CatalogImport how{options.update, options.create,
                            options.language.empty() ? std::string() : FromPeople(options.language, "--language")};
          const TCatalogResult r = ImportCatalog(*d, in, *formats[i], how);
          total.Added += r.Added;
          total.Updated += r.Updated;
          total.Unchanged += r.Unchanged;
          if (r.Fuzzy > 0) out << in << ": " << r.Fuzzy << " fuzzy messages skipped\n";
        } else if (formats[i]->Read != nullptr) {
          const TExchangeTable table = formats[i]->Read(in, *d->GetLanguages(), {*utf8, options.lossy});
          TApplyOptions apply;
          apply.CreateColumns = options.create;
          apply.Update = options.update;
          apply.FileBytes = FileSize(in);
          const TMergeCounts counts = ApplyTable(*d, table, apply);
          total.Added += counts.Added;
          total.Updated += counts.Updated;
          total.Unchanged += counts.Unchanged;
        } else {
          formats[i]->Load(*d, in);
          failure = d->StorageError();
        }
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (!failure.empty()) {
        ReportDictError(err, in, failure);
        const std::string hint = Hint(failure);
        if (!hint.empty()) ReportError(err, in, hint);
        ReportError(err, path, "not saved");
        return kExitFailure;
      }
    }
    d->SaveToFile(path);
    if (!d->StorageError().empty()) {
      ReportError(err, path, d->StorageError());
      return kExitFailure;
    }
    if (options.update)
      out << ShownName(path) << ": " << total.Added << " added, " << total.Updated << " updated, " << total.Unchanged
          << " unchanged, " << d->EntryCount() << " in all\n";
    else
      out << ShownName(path) << ": " << (d->EntryCount() - before) << " entries added, " << d->EntryCount() << " in all\n";
    return kExitOk;
  } catch (const std::exception& e) {
    ReportDictError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

#include "cli/DictExtractCommand.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>

#include "cli/Targets.h"
#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "localiser/DictionaryMerge.h"
#include "localiser/FormTexts.h"
#include "localiser/MessageCatalog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace cli {

namespace {

constexpr std::string_view kOriginColumns[] = {"ParentObject", "ClassObject", "ObjectName", "PropertyName"};

// The column of that name; made as a remark column when missing.
int OriginColumn(TItemSession& d, std::string_view name) {
  const int k = d.GetLanguages()->IndexOf(std::string(name));
  if (k != -1) return k;
  auto lang = std::make_unique<TLanguage>();
  lang->Name = std::string(name);
  lang->Caption = lang->Name;
  lang->Tag = "-" + lang->Name + ":";
  lang->IsRemark = true;
  return d.AddLanguage(lang)->Index;
}

}  // namespace

int RunDictExtract(const DictExtractOptions& options, std::ostream& out, std::ostream& err) {
  // Forms are taken as convert takes them; one form named by two targets is read once.
  const TTargetFiles targets = CollectTargetFiles(options.forms, options.subdirs);
  if (options.forms.empty() || !ReportTargetFiles(targets, err)) {
    err << "dict extract: no form files given\n";
    return kExitUsage;
  }
  const std::vector<std::string>& files = targets.files;

  const std::string path = CommandLinePath(options.file);
  TExtractRules rules;
  try {
    if (!options.config.empty()) ReadExtractRules(options.config, rules);
  } catch (const std::exception& e) {
    ReportError(err, options.config, e.what());
    return kExitFailure;
  }
  try {
    QuietErrorBox quiet;
    const bool missing = !rtl::FileExists(path);
    auto d = OpenDictionaryToSave(path, options.create);
    if (missing) {
      auto lang = std::make_unique<TLanguage>();
      lang->Name = lang->Caption = "English";
      lang->Tag = "-English:";
      d->AddLanguage(lang);
    }
    const int source = DefaultLanguageIndex(*d);
    if (source == -1) throw ELangException("The dictionary has no language column to add the texts to");
    int origin[4];
    for (int i = 0; i < 4; ++i) origin[i] = OriginColumn(*d, kOriginColumns[i]);
    const TLanguage& sourceLang = *d->GetLanguages()->Language(source);

    std::unordered_set<std::string> used;    // every text some form has
    std::unordered_set<std::string> adding;  // texts new to the dictionary
    std::vector<std::vector<std::string>> rows;
    bool failed = !targets.unlisted.empty();  // a folder that could not be listed fails the run
    std::string bytes;  // one buffer for every form, so reading costs no fresh pages
    for (const std::string& file : files) {
      std::vector<TFormText> texts;
      try {
        if (!rtl::ReadFileBytes(file, bytes))
          throw rtl::EFOpenError("Cannot open file \"" + file + "\". " + std::strerror(errno));
        texts = ExtractFormTexts(bytes, rules);
      } catch (const std::exception& e) {
        ReportError(err, file, e.what());
        failed = true;
        continue;
      }
      int found = 0, fresh = 0, there = 0;
      std::unordered_set<std::string> inFile;
      for (const TFormText& t : texts) {
        if (!inFile.insert(t.Text).second) continue;
        ++found;
        used.insert(t.Text);
        if (adding.count(t.Text) || d->WordPosition(t.Text, sourceLang) != -1) {
          ++there;
          continue;
        }
        adding.insert(t.Text);
        ++fresh;
        std::vector<std::string> row(static_cast<std::size_t>(d->GetLanguageCount()));
        row[static_cast<std::size_t>(source)] = t.Text;
        row[static_cast<std::size_t>(origin[0])] = t.ParentObject;
        row[static_cast<std::size_t>(origin[1])] = t.ClassObject;
        row[static_cast<std::size_t>(origin[2])] = t.ObjectName;
        row[static_cast<std::size_t>(origin[3])] = t.PropertyName;
        rows.push_back(std::move(row));
      }
      out << file << ": " << found << " found, " << fresh << " new, " << there << " already there\n";
    }
    const int before = d->EntryCount();
    d->AddEntries(rows);
    d->SaveToFile(path);
    if (!d->StorageError().empty()) {
      ReportError(err, path, d->StorageError());
      return kExitFailure;
    }
    out << path << ": " << (d->EntryCount() - before) << " entries added, " << d->EntryCount() << " in all\n";
    if (options.obsolete) {
      std::string text;
      for (int e = 0; e < d->EntryCount(); ++e) {
        d->GetEntry(e)->GetTextAt(source, text);
        if (text.empty() || used.count(text)) continue;
        std::string shown;
        for (char c : ToCatalogText(text)) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        out << "obsolete: " << shown << "\n";
      }
    }
    return failed ? kExitFailure : kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

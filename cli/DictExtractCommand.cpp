#include "cli/DictExtractCommand.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "cli/DictFile.h"
#include "cli/FormFile.h"
#include "cli/Targets.h"
#include "localiser/DictionaryMerge.h"
#include "localiser/ExchangeTable.h"
#include "localiser/FormTexts.h"
#include "localiser/MessageCatalog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#include "platform/streaming/FormEncoding.h"

namespace cli {

namespace {

// The column of that name; made as a remark column when missing.
int OriginColumn(TItemSession& d, std::string_view name) {
  const int k = d.GetLanguages()->IndexOf(std::string(name));
  if (k != -1) return k;
  auto lang = std::make_unique<TLanguage>();
  lang->Name = std::string(name);
  lang->Caption = lang->Name;
  // Gives "-ObjectName:" for ObjectName, the same shape as the "-English:" of a new dictionary.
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
    // Read, changed and saved under one lock: imports at once all stay.
    const rtl::TUpdateLock lock(path);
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
    const int reference = OriginColumn(*d, kReferenceColumn);
    const TLanguage& sourceLang = *d->GetLanguages()->Language(source);
    // The forms that use each text, in the order met, for the entries' references.
    std::unordered_map<std::string, std::vector<std::string>> formsOf;

    std::unordered_set<std::string> used;    // every text some form has
    std::unordered_set<std::string> adding;  // texts new to the dictionary
    std::vector<std::vector<std::string>> rows;
    bool failed = !targets.unlisted.empty();  // a folder that could not be listed fails the run
    std::string bytes;                        // one buffer for every form, so reading costs no fresh pages
    const std::string column = ForPeople(sourceLang.Name);
    for (const std::string& file : files) {
      std::vector<TFormText> texts;
      int replaced = 0, cut = 0;
      try {
        if (!rtl::ReadFileBytes(file, bytes))
          throw rtl::EFOpenError("Cannot open file \"" + file + "\". " + std::strerror(errno));
        texts = ExtractFormTexts(bytes, rules, streaming::FormEncodingOf(file));
        // A text the dictionary cannot keep as it is refuses the form, unless --lossy.
        for (const TFormText& t : texts) {
          if (!t.Unheld.empty()) {
            if (!options.lossy) TextToCodePage(t.Unheld, column, false);
            ++replaced;
          }
          CheckWordLength(t.Text, column, options.lossy, cut);
        }
      } catch (const std::exception& e) {
        ReportError(err, file, MessageForPeople(e.what()));
        if (dynamic_cast<const EImportError*>(&e) != nullptr)
          ReportError(err, file, "give --lossy to add such texts with \"?\" or cut to 254 bytes");
        failed = true;
        continue;
      }
      if (replaced > 0)
        out << file << ": " << replaced
            << " texts with characters the code page cannot hold, stored with \"?\"\n";
      if (cut > 0) out << file << ": " << cut << " texts longer than 254 bytes, cut to 254\n";
      int found = 0, fresh = 0, there = 0;
      std::unordered_set<std::string> inFile;
      for (const TFormText& t : texts) {
        if (!inFile.insert(t.Text).second) continue;
        ++found;
        used.insert(t.Text);
        formsOf[t.Text].push_back(t.Line > 0 ? file + ":" + std::to_string(t.Line) : file);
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
    // The forms using a text, one per line, as many as a dictionary text holds.
    const auto referencesOf = [&](const std::string& text) {
      std::string joined;
      for (const std::string& form : formsOf[text]) {
        const std::string more = (joined.empty() ? "" : joined + "\r\n") + form;
        if (!FitsDictionaryWord(more)) break;
        joined = more;
      }
      return joined;
    };
    // A new text found where an unused one was (the same window, object and property) is
    // that text changed: it takes the old one's translations, marked with the old text to
    // be checked, as msgmerge keeps a fuzzy translation. Unknown when a form failed.
    if (!failed && before > 0) {
      std::unordered_map<std::string, int> unusedAt;
      std::string text, key;
      const auto originKey = [&](const auto& textAt) {
        return textAt(origin[0]) + '\x01' + textAt(origin[2]) + '\x01' + textAt(origin[3]);
      };
      for (int e = 0; e < before; ++e) {
        d->GetEntry(e)->GetTextAt(source, text);
        if (text.empty() || used.count(text)) continue;
        key = originKey([&](int c) {
          std::string t;
          d->GetEntry(e)->GetTextAt(c, t);
          return t;
        });
        if (key != "\x01\x01") unusedAt.emplace(key, e);
      }
      int previous = -1;
      for (std::vector<std::string>& row : rows) {
        const auto it = unusedAt.find(originKey([&](int c) { return row[static_cast<std::size_t>(c)]; }));
        if (it == unusedAt.end()) continue;
        if (previous == -1) previous = OriginColumn(*d, kPreviousColumn);
        row.resize(static_cast<std::size_t>(d->GetLanguageCount()));
        bool carried = false;
        for (int c = 0; c < d->GetLanguageCount(); ++c) {
          if (c == source || d->GetLanguages()->Language(c)->IsRemark) continue;
          d->GetEntry(it->second)->GetTextAt(c, text);
          row[static_cast<std::size_t>(c)] = text;
          carried = carried || !text.empty();
        }
        if (carried) d->GetEntry(it->second)->GetTextAt(source, row[static_cast<std::size_t>(previous)]);
      }
    }
    for (std::vector<std::string>& row : rows) {
      row.resize(static_cast<std::size_t>(d->GetLanguageCount()));
      row[static_cast<std::size_t>(reference)] = referencesOf(row[static_cast<std::size_t>(source)]);
    }
    // Every extract says again which forms use the texts the dictionary had.
    std::vector<TItemSession::TTextChange> refreshed;
    {
      std::string text, now;
      for (int e = 0; e < before; ++e) {
        d->GetEntry(e)->GetTextAt(source, text);
        if (text.empty() || !used.count(text)) continue;
        const std::string refs = referencesOf(text);
        d->GetEntry(e)->GetTextAt(reference, now);
        if (refs != now) refreshed.push_back({e, reference, refs});
      }
    }
    d->ReplaceTexts(refreshed);
    d->AddEntries(rows);
    // The texts no form given uses; unknown when a form could not be read (its texts
    // would all look unused).
    std::vector<int> unused;
    const bool listing = options.obsolete || options.prune;
    if (listing && failed) {
      ReportError(err, path, "a form could not be read, so no entry is listed or removed as unused");
    } else if (listing) {
      std::string text;
      for (int e = 0; e < d->EntryCount(); ++e) {
        d->GetEntry(e)->GetTextAt(source, text);
        if (!text.empty() && !used.count(text)) unused.push_back(e);
      }
    }
    const auto shown = [&](int e) {
      std::string text, line;
      d->GetEntry(e)->GetTextAt(source, text);
      for (char c : ToCatalogText(text)) line += c == '\n' ? std::string("\\n") : std::string(1, c);
      return line;
    };
    std::string listed;  // after the summary line, as --obsolete has always put it
    for (int e : unused)
      listed +=
          std::string(options.prune ? (options.dryRun ? "would remove: " : "removed: ") : "obsolete: ") +
          shown(e) + "\n";
    if (options.prune && !options.dryRun)
      for (auto it = unused.rbegin(); it != unused.rend(); ++it) d->DeleteEntry(*it);
    if (options.dryRun) {
      out << path << ": not saved (dry run); " << (d->EntryCount() - before) << " entries would be added, "
          << (options.prune ? unused.size() : 0) << " removed\n"
          << listed;
      return failed ? kExitFailure : kExitOk;
    }
    SaveDictionary(*d, path);
    out << path << ": " << (d->EntryCount() - before + static_cast<int>(options.prune ? unused.size() : 0))
        << " entries added, ";
    if (options.prune) out << unused.size() << " removed, ";
    out << d->EntryCount() << " in all\n" << listed;
    return failed ? kExitFailure : kExitOk;
  } catch (const std::exception& e) {
    ReportError(err, path, e.what());
    return kExitFailure;
  }
}

}  // namespace cli

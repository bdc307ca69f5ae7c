// PO files through libgettextpo. The library reports problems through a handler: errors
// are collected and raised once the call is back in our code; a fatal error (after which
// the library must not continue) is raised from the handler itself.

#include "localiser/PoFormat.h"

#include <gettext-po.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Unicode.h"

// gettext's PO library keeps a few bytes of every file it reads (allocated inside
// po_file_read and never freed); a sanitizer build is told that they are not ours.
#if defined(__SANITIZE_ADDRESS__)
#define FORMWRIGHT_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORMWRIGHT_LEAK_CHECK 1
#endif
#endif
#ifdef FORMWRIGHT_LEAK_CHECK
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo.so\n";
}
#endif

namespace {

FW_THREAD_LOCAL_OBJECT(std::vector<std::string>, gPoErrors);

FW_GCC12_BUG105329_BEGIN
std::string Describe(const char* filename, std::size_t lineno, const char* message) {
  std::string where = filename ? filename : "";
  if (filename && lineno != static_cast<std::size_t>(-1)) where += ":" + std::to_string(lineno);
  return where.empty() ? std::string(message ? message : "") : where + ": " + (message ? message : "");
}
FW_GCC12_BUG105329_END

void OnError(int severity, po_message_t, const char* filename, std::size_t lineno, std::size_t, int,
             const char* message) {
  // Warnings are dropped, so they never make a read or write fail.
  if (severity == PO_SEVERITY_WARNING) return;
  const std::string text = Describe(filename, lineno, message);
  if (severity == PO_SEVERITY_FATAL_ERROR) throw rtl::EReadError(text);
  // A plain error is only noted and the library goes on; the caller has to call RaiseCollected
  // afterwards or the error is lost.
  gPoErrors.push_back(text);
}

void OnError2(int severity, po_message_t m1, const char* f1, std::size_t l1, std::size_t c1, int mp1,
              const char* t1, po_message_t, const char* f2, std::size_t l2, std::size_t, int,
              const char* t2) {
  const std::string second = Describe(f2, l2, t2);
  OnError(severity, m1, f1, l1, c1, mp1, (std::string(t1 ? t1 : "") + " (" + second + ")").c_str());
}

const po_xerror_handler kHandler = {OnError, OnError2};

// Raises the first error the library reported since the last call.
void RaiseCollected() {
  if (gPoErrors.empty()) return;
  std::string first = gPoErrors.front();
  // Emptied before the throw, so that the remaining errors do not turn up in a later call.
  gPoErrors.clear();
  throw rtl::EReadError(first);
}

// Frees the library's file on every way out, exceptions included; a null file, left by a failed
// read, is passed over.
struct PoFile {
  po_file_t file = nullptr;
  ~PoFile() {
    if (file) po_file_free(file);
  }
};

struct Iterator {
  po_message_iterator_t it;
  ~Iterator() { po_message_iterator_free(it); }
};

// The library ends a comment block with a line break that the remarks do not have; left in, it
// would be added to them on reading.
std::string TrimLineEnd(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace

void WritePoFile(const TCatalog& catalog, const std::string& FileName, const std::string& SourceLanguage) {
  gPoErrors.clear();
  PoFile po;
  po.file = po_file_create();
  {
    Iterator it{po_message_iterator(po.file, nullptr)};
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    std::string h;
    // Every field comes from the dictionary, so two exports of one dictionary are the same.
    const std::string date = CatalogDate(catalog.Changed);
    h += "Project-Id-Version: " + (catalog.Project.empty() ? std::string("dictionary") : catalog.Project) +
         "\n";
    h += "POT-Creation-Date: " + date + "\n";
    h += "PO-Revision-Date: " + date + "\n";
    h += "Last-Translator: \n";
    h += "Language-Team: \n";
    h += "Language: " + catalog.Language + "\n";
    h += "MIME-Version: 1.0\n";
    h += "Content-Type: text/plain; charset=UTF-8\n";
    h += "Content-Transfer-Encoding: 8bit\n";
    if (const std::string plural = CatalogPluralForms(catalog.Language); !plural.empty())
      h += "Plural-Forms: " + plural + "\n";
    h += "X-Generator: formwright-cli\n";
    if (!SourceLanguage.empty()) h += "X-Source-Language: " + SourceLanguage + "\n";
    po_message_set_msgstr(header, h.c_str());
    po_message_insert(it.it, header);
    for (const TCatalogMessage& m : catalog.Messages) {
      po_message_t msg = po_message_create();
      if (!m.Context.empty()) po_message_set_msgctxt(msg, m.Context.c_str());
      po_message_set_msgid(msg, m.Source.c_str());
      po_message_set_msgstr(msg, m.Target.c_str());
      if (!m.Remarks.empty()) po_message_set_comments(msg, m.Remarks.c_str());
      // Where the text comes from is the developer's comment ("#.") and the forms using it
      // the references ("#:"), which msgmerge refreshes from a newer template.
      if (!m.Origin.empty()) po_message_set_extracted_comments(msg, m.Origin.c_str());
      for (const std::string& reference : m.References) {
        const auto [file, line] = SplitReference(reference);
        po_message_add_filepos(msg, file.c_str(),
                               line > 0 ? static_cast<std::size_t>(line) : static_cast<std::size_t>(-1));
      }
      // A text that replaced another keeps the other's translation, to be checked.
      if (!m.Previous.empty()) {
        po_message_set_fuzzy(msg, 1);
        po_message_set_prev_msgid(msg, m.Previous.c_str());
      }
      po_message_insert(it.it, msg);
    }
  }
  // The library writes to a name; it writes a temporary file, whose bytes then replace
  // the file as every export does.
  // It goes where TMPDIR says.
  std::string temp;
  {
    rtl::TFile created;
    if (const int error = rtl::fs::CreateTempFile("formwright-po-", "", created, temp))
      throw rtl::EFCreateError("Cannot create a temporary file. " + rtl::ErrorText(error));
  }
  std::string bytes;
  try {
    po_file_write(po.file, temp.c_str(), &kHandler);
    RaiseCollected();
    if (!rtl::ReadFileBytes(temp, bytes)) throw rtl::EReadError("Cannot read " + temp);
  } catch (...) {
    rtl::fs::Remove(temp);
    throw;
  }
  rtl::fs::Remove(temp);
  WriteFileWithBackup(FileName, bytes);
}

namespace {

// The header's field as gettext's po_header_field finds it: the line that starts with the
// name and a colon, the value after the blanks that follow, up to the line's end.
std::string HeaderField(std::string_view header, std::string_view name) {
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = std::min(header.find('\n', at), header.size());
    const std::string_view line = header.substr(at, end - at);
    at = end + 1;
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':') {
      std::size_t v = name.size() + 1;
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      return std::string(line.substr(v));
    }
  }
  return {};
}

// What the header says: the texts' charset (only UTF-8, or plain ASCII, which a template may
// declare as "CHARSET", is taken), the target and source languages, and whether we wrote it.
void FinishPoCatalog(TCatalog& catalog, const std::string& FileName, const std::string& header,
                     std::string* SourceLanguage) {
  const std::string type = HeaderField(header, "Content-Type");
  const std::size_t cs = type.find("charset=");
  if (cs != std::string::npos) {
    // "text/plain; charset=UTF-8; format=flowed": the charset ends where its parameter does.
    std::string charset = type.substr(cs + 8);
    charset = charset.substr(0, charset.find_first_of("; \t"));
    if (!rtl::SameText(charset, "UTF-8") && !rtl::SameText(charset, "UTF8") &&
        !rtl::SameText(charset, "CHARSET") && !rtl::SameText(charset, "ASCII") &&
        !rtl::SameText(charset, "US-ASCII"))
      throw rtl::EReadError(FileName + ": the texts are in " + charset +
                            "; only UTF-8 PO files are read (msgconv --to-code=UTF-8 converts it)");
  }
  catalog.Language = HeaderField(header, "Language");
  catalog.Ours = HeaderField(header, "X-Generator") == "formwright-cli";
  if (SourceLanguage) *SourceLanguage = HeaderField(header, "X-Source-Language");
}

// One quoted string of a PO line, from its opening quote, with gettext's escapes; false for
// anything else (the line then goes to gettext's library, which says what is wrong).
bool Unquote(std::string_view line, std::size_t at, std::string& out) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at >= line.size() || line[at] != '"') return false;
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      for (++at; at < line.size(); ++at)
        if (line[at] != ' ' && line[at] != '\t' && line[at] != '\r') return false;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++at >= line.size()) return false;
    switch (line[at]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;  // octal, hex and the rarer escapes: gettext's own reading
    }
  }
  return false;  // no closing quote
}

// The PO files people exchange, read without gettext's library, which takes several times
// longer than the rest of an import: entries of translator comments, other comments,
// flags, msgctxt, msgid, msgid_plural, msgstr and msgstr[N] with continuation lines, and
// obsolete ("#~") entries, which are passed over. Anything else (a syntax error, a domain,
// a rare escape, malformed UTF-8, a message defined twice) returns false, and the file is
// read by gettext's library, which reports what is wrong as it always has.
}  // namespace

bool ReadPoQuickly(std::string_view bytes, TCatalog& catalog, std::string& header) {
  if (streaming::FindInvalidUtf8(bytes) != std::string_view::npos) return false;
  struct Entry {
    std::string comments, context, id, str;
    bool hasContext = false, hasId = false, hasStr = false, plural = false, fuzzy = false;
  } e;
  std::string* target = nullptr;  // the string continuation lines add to
  // Each message's context and id by a 64-bit hash: a repeat (or, rarely, two messages of
  // one hash) goes to the library, which refuses a message defined twice.
  std::unordered_set<std::uint64_t> seen;
  const auto hashOf = [](const std::string& context, bool hasContext, const std::string& id) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](std::string_view part) {
      for (unsigned char ch : part) {
        h ^= ch;
        h *= 1099511628211ull;
      }
    };
    mix(context);
    mix(hasContext ? std::string_view("\x04", 1) : std::string_view("\x05", 1));
    mix(id);
    return h;
  };
  {
    std::size_t messages = 0;
    for (std::size_t at = bytes.find("\nmsgid "); at != std::string_view::npos;
         at = bytes.find("\nmsgid ", at + 1))
      ++messages;
    catalog.Messages.reserve(messages + 1);
    seen.reserve(messages + 1);
  }
  const auto finish = [&]() -> bool {
    if (!e.hasId && !e.hasStr && !e.hasContext) {
      e = Entry{};  // comments without a message
      return true;
    }
    if (!e.hasId || !e.hasStr) return false;
    if (!seen.insert(hashOf(e.context, e.hasContext, e.id)).second) return false;
    if (e.id.empty() && !e.hasContext) {
      header = e.str;
    } else if (!e.id.empty()) {
      if (e.fuzzy) {
        ++catalog.Fuzzy;
      } else {
        TCatalogMessage m;
        m.Context = std::move(e.context);
        m.Source = std::move(e.id);
        m.Target = std::move(e.str);
        m.Plural = e.plural;
        m.Remarks = TrimLineEnd(std::move(e.comments));
        m.Id = CatalogId(m.Context, m.Source);
        catalog.Messages.push_back(std::move(m));
      }
    }
    e = Entry{};
    return true;
  };
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      target = nullptr;
      continue;
    }
    line.remove_prefix(first);
    if (line[0] == '"') {
      if (target == nullptr || !Unquote(line, 0, *target)) return false;
      continue;
    }
    if (line[0] == '#') {
      // A comment ends the message before it; inside an unfinished one it is an error.
      if (e.hasStr) {
        if (!finish()) return false;
      } else if (e.hasId || e.hasContext) {
        return false;
      }
      target = nullptr;
      if (line.size() == 1) {
        e.comments += "\n";
      } else if (line[1] == ' ') {
        e.comments += std::string(line.substr(2)) + "\n";
      } else if (line[1] == ',') {
        for (std::size_t f = 2; f < line.size();) {
          const std::size_t comma = std::min(line.find(',', f), line.size());
          std::string_view flag = line.substr(f, comma - f);
          while (!flag.empty() && (flag.front() == ' ' || flag.front() == '\t')) flag.remove_prefix(1);
          while (!flag.empty() && (flag.back() == ' ' || flag.back() == '\t')) flag.remove_suffix(1);
          if (flag == "fuzzy") e.fuzzy = true;
          f = comma + 1;
        }
      } else if (line[1] != '.' && line[1] != ':' && line[1] != '|' && line[1] != '~') {
        return false;
      }
      continue;
    }
    const auto keyword = [&](std::string_view word) {
      return line.size() > word.size() && line.compare(0, word.size(), word) == 0 &&
             (line[word.size()] == ' ' || line[word.size()] == '\t');
    };
    if (keyword("msgctxt")) {
      if (e.hasStr && !finish()) return false;
      if (e.hasContext || e.hasId) return false;
      e.hasContext = true;
      target = &e.context;
      if (!Unquote(line, 7, e.context)) return false;
    } else if (keyword("msgid")) {
      if (e.hasStr && !finish()) return false;
      if (e.hasId) return false;
      e.hasId = true;
      target = &e.id;
      if (!Unquote(line, 5, e.id)) return false;
    } else if (keyword("msgid_plural")) {
      if (!e.hasId || e.hasStr || e.plural) return false;
      e.plural = true;
      std::string ignored;
      target = nullptr;
      if (!Unquote(line, 12, ignored)) return false;
    } else if (keyword("msgstr")) {
      if (!e.hasId || e.hasStr || e.plural) return false;
      e.hasStr = true;
      target = &e.str;
      if (!Unquote(line, 6, e.str)) return false;
    } else if (line.rfind("msgstr[", 0) == 0) {
      if (!e.hasId || !e.plural) return false;
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos || close == 7 ||
          line.substr(7, close - 7).find_first_not_of("0123456789") != std::string_view::npos)
        return false;
      const bool firstForm = line.substr(7, close - 7) == "0";
      if (firstForm == e.hasStr) return false;  // [0] first, once
      e.hasStr = true;
      std::string other;
      target = firstForm ? &e.str : nullptr;
      if (!Unquote(line, close + 1, firstForm ? e.str : other)) return false;
    } else {
      return false;
    }
  }
  if (!finish()) return false;
  return true;
}

TCatalog ReadPoFile(const std::string& FileName, std::string* SourceLanguage) {
  std::string bytes;
  if (rtl::FileExists(FileName) && rtl::ReadFileBytes(FileName, bytes)) {
    TCatalog catalog;
    std::string header;
    if (ReadPoQuickly(bytes, catalog, header)) {
      FinishPoCatalog(catalog, FileName, header, SourceLanguage);
      return catalog;
    }
  }
  return ReadPoFileWithLibrary(FileName, SourceLanguage);
}

TCatalog ReadPoFileWithLibrary(const std::string& FileName, std::string* SourceLanguage) {
  gPoErrors.clear();
  if (!rtl::FileExists(FileName))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(ENOENT));
  PoFile po;
  po.file = po_file_read(FileName.c_str(), &kHandler);
  if (!po.file) {
    RaiseCollected();
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  }
  RaiseCollected();
  TCatalog catalog;
  // The library hands out a copy of the header, which is ours to free.
  std::unique_ptr<char, decltype(&std::free)> headerCopy(
      const_cast<char*>(po_file_domain_header(po.file, nullptr)), &std::free);
  const char* header = headerCopy.get();
  FinishPoCatalog(catalog, FileName, header ? std::string(header) : std::string(), SourceLanguage);
  const char* const* domains = po_file_domains(po.file);
  for (; domains && *domains; ++domains) {
    Iterator it{po_message_iterator(po.file, *domains)};
    while (po_message_t msg = po_next_message(it.it)) {
      if (po_message_is_obsolete(msg)) continue;
      const char* id = po_message_msgid(msg);
      if (!id || !*id) continue;  // the header
      if (po_message_is_fuzzy(msg)) {
        ++catalog.Fuzzy;
        continue;
      }
      TCatalogMessage m;
      if (const char* ctxt = po_message_msgctxt(msg)) m.Context = ctxt;
      m.Source = id;
      m.Plural = po_message_msgid_plural(msg) != nullptr;
      const char* str = m.Plural ? po_message_msgstr_plural(msg, 0) : po_message_msgstr(msg);
      if (str) m.Target = str;
      if (const char* c = po_message_comments(msg)) m.Remarks = TrimLineEnd(c);
      m.Id = CatalogId(m.Context, m.Source);
      catalog.Messages.push_back(std::move(m));
    }
  }
  return catalog;
}

// Failures end up as the dictionary's storage error instead of reaching the caller, so the old
// error is cleared first and a remaining one belongs to this save.
void SavePoFormatFor(TItemSession& d, const std::string& FileName, const TLanguage* Target) {
  d.ClearStorageError();
  try {
    const TLanguage* source = DefaultColumn(d);
    WritePoFile(CatalogOf(d, Target), FileName, source ? ToCatalogText(source->Name) : std::string());
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

void SavePoFormat(TItemSession& d, const std::string& FileName) {
  const bool templateName =
      FileName.size() >= 4 && rtl::SameText(std::string_view(FileName).substr(FileName.size() - 4), ".pot");
  SavePoFormatFor(d, FileName, templateName ? nullptr : FirstTargetColumn(d));
}

void LoadPoFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string source;
    // The whole file is read and checked before the first entry is added, so a file that cannot be
    // read leaves the entries unchanged.
    const TCatalog catalog = ReadPoFile(FileName, &source);
    AddCatalogEntries(d, catalog, FromCatalogText(source));
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

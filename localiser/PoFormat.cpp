// PO files through libgettextpo. The library reports problems through a handler: errors
// are collected and raised once the call is back in our code; a fatal error (after which
// the library must not continue) is raised from the handler itself.

#include "localiser/PoFormat.h"

#include <gettext-po.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ctime>
#include <string_view>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#endif
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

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

thread_local std::vector<std::string> gPoErrors;

std::string Describe(const char* filename, std::size_t lineno, const char* message) {
  std::string where = filename ? filename : "";
  if (filename && lineno != static_cast<std::size_t>(-1)) where += ":" + std::to_string(lineno);
  return where.empty() ? std::string(message ? message : "") : where + ": " + (message ? message : "");
}

void OnError(int severity, po_message_t, const char* filename, std::size_t lineno, std::size_t, int,
             const char* message) {
  if (severity == PO_SEVERITY_WARNING) return;
  const std::string text = Describe(filename, lineno, message);
  if (severity == PO_SEVERITY_FATAL_ERROR) throw rtl::EReadError(text);
  gPoErrors.push_back(text);
}

void OnError2(int severity, po_message_t m1, const char* f1, std::size_t l1, std::size_t c1, int mp1,
              const char* t1, po_message_t, const char* f2, std::size_t l2, std::size_t, int, const char* t2) {
  const std::string second = Describe(f2, l2, t2);
  OnError(severity, m1, f1, l1, c1, mp1, (std::string(t1 ? t1 : "") + " (" + second + ")").c_str());
}

const po_xerror_handler kHandler = {OnError, OnError2};

// Raises the first error the library reported since the last call.
void RaiseCollected() {
  if (gPoErrors.empty()) return;
  std::string first = gPoErrors.front();
  gPoErrors.clear();
  throw rtl::EReadError(first);
}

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

std::string Field(const char* header, const char* name) {
  if (!header) return {};
  char* value = po_header_field(header, name);
  if (!value) return {};
  std::string s = value;
  std::free(value);
  return s;
}

std::string TrimLineEnd(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M+0000", &tm);
  return buf;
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
    h += "Project-Id-Version: " + ToCatalogText(rtl::ExtractFileName(FileName)) + "\n";
    h += "PO-Revision-Date: " + Now() + "\n";
    h += "Last-Translator: \n";
    h += "Language-Team: \n";
    h += "Language: " + catalog.Language + "\n";
    h += "MIME-Version: 1.0\n";
    h += "Content-Type: text/plain; charset=UTF-8\n";
    h += "Content-Transfer-Encoding: 8bit\n";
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
      po_message_insert(it.it, msg);
    }
  }
  // The library writes to a name; it writes a temporary file, whose bytes then replace
  // the file as every export does.
#ifdef _WIN32
  std::string name;
  if (const int error = rtl::win32::CreateTempFile("formwright-po-", ".po", name); error != 0)
    throw rtl::EFCreateError(std::string("Cannot create a temporary file. ") + std::strerror(error));
  const char* temp = name.c_str();
#else
  char temp[] = "/tmp/formwright-po-XXXXXX";
  const int fd = mkstemp(temp);
  if (fd == -1) throw rtl::EFCreateError(std::string("Cannot create a temporary file. ") + std::strerror(errno));
  ::close(fd);
#endif
  std::string bytes;
  try {
    po_file_write(po.file, temp, &kHandler);
    RaiseCollected();
    if (!rtl::ReadFileBytes(temp, bytes)) throw rtl::EReadError(std::string("Cannot read ") + temp);
  } catch (...) {
    rtl::DeleteFile(temp);
    throw;
  }
  rtl::DeleteFile(temp);
  WriteFileWithBackup(FileName, bytes);
}

TCatalog ReadPoFile(const std::string& FileName, std::string* SourceLanguage) {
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
  // The library hands the texts over in the file's own charset; only UTF-8 (or plain ASCII,
  // which a template may declare as "CHARSET") is taken.
  const std::string type = Field(header, "Content-Type");
  const std::size_t cs = type.find("charset=");
  if (cs != std::string::npos) {
    const std::string charset = type.substr(cs + 8);
    if (!rtl::SameText(charset, "UTF-8") && !rtl::SameText(charset, "UTF8") && !rtl::SameText(charset, "CHARSET") &&
        !rtl::SameText(charset, "ASCII") && !rtl::SameText(charset, "US-ASCII"))
      throw rtl::EReadError(FileName + ": the texts are in " + charset +
                            "; only UTF-8 PO files are read (msgconv --to-code=UTF-8 converts it)");
  }
  catalog.Language = Field(header, "Language");
  if (SourceLanguage) *SourceLanguage = Field(header, "X-Source-Language");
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
      const char* str = po_message_msgid_plural(msg) ? po_message_msgstr_plural(msg, 0) : po_message_msgstr(msg);
      if (str) m.Target = str;
      if (const char* c = po_message_comments(msg)) m.Remarks = TrimLineEnd(c);
      m.Id = CatalogId(m.Context, m.Source);
      catalog.Messages.push_back(std::move(m));
    }
  }
  return catalog;
}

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
  const bool templateName = FileName.size() >= 4 && rtl::SameText(std::string_view(FileName).substr(FileName.size() - 4), ".pot");
  SavePoFormatFor(d, FileName, templateName ? nullptr : FirstTargetColumn(d));
}

void LoadPoFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string source;
    const TCatalog catalog = ReadPoFile(FileName, &source);
    AddCatalogEntries(d, catalog, FromCatalogText(source));
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

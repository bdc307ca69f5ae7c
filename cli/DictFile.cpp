/*
 * Gives the dictionary commands one way to open, change and save a dictionary, with every failure
 * the session only records raised as an exception, so that a command can handle them in one catch.
 * Texts change encoding here, between the user's UTF-8 and the code page the session works in. The
 * option choosers print their own usage line and return an empty result, so the caller only has to
 * exit.
 */
#include "cli/DictFile.h"

#include <filesystem>

#include "cli/FormFile.h"
#include "localiser/DictionaryStream.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/streaming/Unicode.h"

namespace cli {

std::string CommandLinePath(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(fileName, ec);
  // A path that cannot be made absolute is used as given, and the later open reports the trouble.
  return ec ? fileName : p.generic_string();
}

std::unique_ptr<TItemSession> OpenDictionary(const std::string& path, bool create) {
  auto d = std::make_unique<TItemSession>();
  if (!rtl::FileExists(path)) {
    // Only a missing file starts empty; one that exists is loaded even with create.
    if (create) return d;
    throw rtl::EFOpenError("Cannot open file \"" + path + "\". No such file or directory");
  }
  d->LoadFromFileFull(path);
  return d;
}

void RaiseStorageError(const TItemSession& d) {
  if (!d.StorageError().empty()) throw rtl::EWriteError(d.StorageError());
}

void SaveDictionary(TItemSession& d, const std::string& path) {
  // Cleared first, so that an older error does not make a good save look failed.
  d.ClearStorageError();
  d.SaveToFile(path);
  RaiseStorageError(d);
}

std::unique_ptr<TItemSession> OpenDictionaryToSave(const std::string& path, bool create) {
  auto d = OpenDictionary(path, create);
  if (!d->PicturesFault().empty())
    throw ELangException("Format " + path + " is not a dictinary format: " + d->PicturesFault());
  return d;
}

TLanguage& ColumnNamed(TItemSession& d, const std::string& name) {
  const int row = d.GetLanguages()->IndexOf(name);
  if (row == -1) throw ELangException("Language not registration.\r\nThis is " + name);
  // The column belongs to the session, so the reference must not outlive it.
  return *d.GetLanguages()->Language(row);
}

std::string ForPeople(const std::string& ansi) {
  return rtl::AnsiToUtf8(ansi);
}

std::string MessageForPeople(const std::string& message) {
  // Plain ASCII is valid UTF-8 and passes unchanged.
  return streaming::FindInvalidUtf8(message) == std::string::npos ? message : rtl::AnsiToUtf8(message);
}

std::string FromPeople(const std::string& utf8, const std::string& what) {
  return TextToCodePage(utf8, what, false);
}

const TExchangeFormat* ChooseFormat(const std::string& name, const std::string& fileName,
                                    const std::string& command, std::ostream& err) {
  // The extension always gives a format, so null can only come from an unknown name.
  if (name.empty()) return &ExchangeFormatForFile(fileName);
  if (const TExchangeFormat* f = FindExchangeFormat(name)) return f;
  err << command << ": unknown format \"" << name << "\" (formats:";
  for (const TExchangeFormat& f : ExchangeFormats())
    if (f.Name != "lgf-wide") err << ' ' << f.Name;
  err << ")\n";
  return nullptr;
}

std::optional<bool> ChooseUtf8(const std::string& encoding, const std::string& command, std::ostream& err) {
  if (encoding == "utf8" || encoding == "utf-8") return true;
  // False is a valid answer, so callers test whether there is a value before they read it.
  if (encoding == "ansi") return false;
  err << command << ": unknown encoding \"" << encoding << "\" (utf8 or ansi)\n";
  return std::nullopt;
}

bool IsWideDictionaryFile(const std::string& path) {
  std::string bytes;
  // An unreadable file counts as not wide; ReportDictError then just leaves out its second line.
  if (!rtl::ReadFileBytes(path, bytes)) return false;
  // vaWString, its length 8, then "LRstream" in UTF-16LE.
  static const std::string kWideMagic("\x12\x08\0\0\0L\0R\0s\0t\0r\0e\0a\0m\0", 21);
  // The magic is 1 + 4 + 16 = 21 bytes, given as a length because the literal holds zeros. A
  // shorter file, even an empty one, compares unequal.
  return bytes.compare(0, kWideMagic.size(), kWideMagic) == 0;
}

void ReportDictError(std::ostream& err, const std::string& path, const std::string& message) {
  ReportError(err, path, MessageForPeople(message));
  if (IsWideDictionaryFile(path))
    ReportError(err, path,
                "this is a dictionary file with UTF-16 strings (as export --wide writes for other programs); "
                "formwright reads only 8-bit dictionary files");
}

QuietErrorBox::QuietErrorBox() {
  SetDictionaryErrorBox([](const std::string&) {});
}

QuietErrorBox::~QuietErrorBox() {
  // Sets null, not the handler that was there before, so two of these objects must not overlap:
  // the end of one ends the silence of both.
  SetDictionaryErrorBox(nullptr);
}

}  // namespace cli

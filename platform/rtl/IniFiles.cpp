// The only file that compiles SimpleIni's implementation.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include "platform/rtl/IniFiles.h"

#include <SimpleIni.h>

#include <algorithm>
#include <list>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// Section and key names compare like the rest of the program's names: without regard to
// the case of the code page's letters.
struct AnsiNoCase {
  bool operator()(const char* a, const char* b) const {
    // The table once per comparison: the maps compare names many times per lookup.
    const auto& lower = ActiveCodePage().lower;
    for (; *a && *b; ++a, ++b) {
      const int ca = lower[static_cast<unsigned char>(*a)];
      const int cb = lower[static_cast<unsigned char>(*b)];
      if (ca != cb) return ca < cb;
    }
    return *b != 0;
  }
};

using Ini = CSimpleIniTempl<char, AnsiNoCase, SI_ConvertA<char>>;
using Names = Ini::TNamesDepend;

constexpr size_t kMaxValueLength = 2047;

Names sortedByFileOrder(Names names) {
  names.sort(Ini::Entry::LoadOrder());
  return names;
}

}  // namespace

struct TIniFile::Store {
  Ini ini{false, false, false};
  std::string bytes;  // the file as last read or written
  bool loaded = false;
  // The file is there but could not be read: a write would replace content it never saw.
  bool unreadable = false;
};

TIniFile::TIniFile(const std::string& fileName, TIniRefresh refresh, TIniSave save)
    : fileName_(fileName), refresh_(refresh), save_(save), store_(std::make_unique<Store>()) {}

TIniFile::TIniFile(const std::string& fileName, std::string bytes)
    : fileName_(fileName),
      refresh_(TIniRefresh::FirstCall),
      save_(TIniSave::OnUpdateFile),
      store_(std::make_unique<Store>()) {
  store_->ini.SetSpaces(false);
  store_->ini.LoadData(bytes);
  store_->bytes = std::move(bytes);
  store_->loaded = true;
}

TIniFile::~TIniFile() = default;

// The file is read on every call and parsed again only when its bytes changed: cheap for a
// settings file, and exact where time stamps are too coarse to notice another writer.
void TIniFile::Refresh() {
  if ((refresh_ == TIniRefresh::FirstCall || save_ == TIniSave::OnUpdateFile) && store_->loaded) return;
  std::string bytes;
  // A missing or unreadable file reads as an empty store.
  const bool read = ReadFileBytes(fileName_, bytes);
  if (!read) bytes.clear();
  store_->unreadable = !read && [&] {
    TFileInfo info;
    return fs::Stat(fileName_, info) == 0;
  }();
  if (store_->loaded && bytes == store_->bytes) return;
  store_->ini.Reset();
  store_->ini.SetSpaces(false);
  // A NUL byte would end the text for the parser, and the file's next write would lose all
  // after it; it is taken out, and the rest reads as it stands.
  if (bytes.find('\0') == std::string::npos) {
    store_->ini.LoadData(bytes);
  } else {
    std::string text = bytes;
    std::erase(text, '\0');
    store_->ini.LoadData(text);
  }
  store_->bytes = std::move(bytes);
  store_->loaded = true;
}

void TIniFile::Save() {
  std::string text;
  store_->ini.Save(text, false);
#ifdef _WIN32
  // SimpleIni ends its lines with CR LF on Windows: back to LF, as below expects.
  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  text = std::move(lf);
#endif
  // CR LF line ends, and one empty line between sections where SimpleIni puts two.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (i >= 2 && text[i - 1] == '\n' && text[i - 2] == '\n') continue;
      crlf += '\r';
    }
    crlf += text[i];
  }
  try {
    ReplaceFile(fileName_, crlf);
  } catch (const EFCreateError&) {
    store_->loaded = false;  // forget the change; the next call reads the file again
    throw EIniFileException("Unable to write to " + fileName_);
  }
  store_->bytes = std::move(crlf);
}

void TIniFile::Changed() {
  if (save_ == TIniSave::OnUpdateFile) {
    unsaved_ = true;
    return;
  }
  Save();
}

void TIniFile::UpdateFile() {
  if (!unsaved_) return;
  Save();
  unsaved_ = false;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) {
  Refresh();
  const char* value = store_->ini.GetValue(section.c_str(), ident.c_str(), nullptr);
  std::string result = value ? value : defaultValue;
  if (result.size() > kMaxValueLength) result.resize(kMaxValueLength);
  return result;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) {
  return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Refresh();
  if (store_->unreadable) throw EIniFileException("Unable to write to " + fileName_);
  if (store_->ini.SetValue(section.c_str(), ident.c_str(), value.c_str()) < 0) {
    store_->loaded = false;
    throw EIniFileException("Unable to write to " + fileName_);
  }
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(const std::string& section, TStrings& strings) {
  Refresh();
  strings.Clear();
  Names keys;
  store_->ini.GetAllKeys(section.c_str(), keys);
  for (const auto& key : sortedByFileOrder(keys)) strings.Add(key.pItem);
}

void TIniFile::ReadSectionValues(const std::string& section, TStrings& strings) {
  Refresh();
  strings.Clear();
  Names keys;
  store_->ini.GetAllKeys(section.c_str(), keys);
  for (const auto& key : sortedByFileOrder(keys)) {
    std::string value = store_->ini.GetValue(section.c_str(), key.pItem, "");
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    if (!value.empty()) strings.Add(std::string(key.pItem) + "=" + value);
  }
}

void TIniFile::ReadSections(TStrings& strings) {
  Refresh();
  strings.Clear();
  Names sections;
  store_->ini.GetAllSections(sections);
  for (const auto& s : sortedByFileOrder(sections)) strings.Add(s.pItem);
}

bool TIniFile::SectionExists(const std::string& section) {
  Refresh();
  return store_->ini.GetSection(section.c_str()) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) {
  Refresh();
  return store_->ini.GetValue(section.c_str(), ident.c_str(), nullptr) != nullptr;
}

void TIniFile::EraseSection(const std::string& section) {
  Refresh();
  if (store_->unreadable) throw EIniFileException("Unable to write to " + fileName_);
  if (store_->ini.Delete(section.c_str(), nullptr)) Changed();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Refresh();
  if (store_->unreadable) throw EIniFileException("Unable to write to " + fileName_);
  if (store_->ini.Delete(section.c_str(), ident.c_str())) Changed();
}

}  // namespace rtl

#include "cli/DictFile.h"

#include <filesystem>

#include "localiser/DictionaryStream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace cli {

std::string CommandLinePath(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(fileName, ec);
  return ec ? fileName : p.generic_string();
}

std::unique_ptr<TItemSession> OpenDictionary(const std::string& path, bool create) {
  auto d = std::make_unique<TItemSession>();
  if (!rtl::FileExists(path)) {
    if (create) return d;
    throw rtl::EFOpenError("Cannot open file \"" + path + "\". No such file or directory");
  }
  d->LoadFromFileFull(path);
  return d;
}

TLanguage& ColumnNamed(TItemSession& d, const std::string& name) {
  const int row = d.GetLanguages()->IndexOf(name);
  if (row == -1) throw ELangException("Language not registration.\r\nThis is " + name);
  return *d.GetLanguages()->Language(row);
}

QuietErrorBox::QuietErrorBox() {
  SetDictionaryErrorBox([](const std::string&) {});
}

QuietErrorBox::~QuietErrorBox() {
  SetDictionaryErrorBox(nullptr);
}

}  // namespace cli

#pragma once
// What the `dict` commands share: opening a dictionary file whole (every column, remark
// columns and pictures included, so that a save drops nothing), finding a column by name,
// and catching what the dictionary would show in its error box.

#include <memory>
#include <ostream>
#include <string>

#include "localiser/Dictionary.h"

namespace cli {

// Names given on the command line are taken as they stand: relative to the current
// folder, never looked for beside the executable, and backups go beside the file.
std::string CommandLinePath(const std::string& fileName);

// Opens the whole dictionary. A missing file is an error unless `create` is set; then the
// dictionary starts empty. Raises on failure (rtl::EFOpenError for a missing file, the
// dictionary's own errors otherwise).
std::unique_ptr<TItemSession> OpenDictionary(const std::string& path, bool create = false);

// The dictionary's column of that name (letter case aside); ELangException
// "Language not registration.\r\nThis is %s" when there is none.
TLanguage& ColumnNamed(TItemSession& d, const std::string& name);

// While it lives, the dictionary's error box stays silent: the commands report
// StorageError() themselves, once, on one line with the file name.
class QuietErrorBox {
 public:
  QuietErrorBox();
  ~QuietErrorBox();
  QuietErrorBox(const QuietErrorBox&) = delete;
  QuietErrorBox& operator=(const QuietErrorBox&) = delete;
};

}  // namespace cli

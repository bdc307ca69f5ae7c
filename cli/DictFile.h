#pragma once
// What the `dict` commands share: opening a dictionary file whole (every column, remark
// columns and pictures included, so that a save drops nothing), finding a column by name,
// and catching what the dictionary would show in its error box.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "localiser/Dictionary.h"
#include "localiser/ExchangeFormats.h"

namespace cli {

// Names given on the command line are taken as they stand: relative to the current
// folder, never looked for beside the executable, and backups go beside the file.
std::string CommandLinePath(const std::string& fileName);

// Opens the whole dictionary. A missing file is an error unless `create` is set; then the
// dictionary starts empty. Raises on failure (rtl::EFOpenError for a missing file, the
// dictionary's own errors otherwise).
std::unique_ptr<TItemSession> OpenDictionary(const std::string& path, bool create = false);
// OpenDictionary for a command that saves the dictionary: a pictures section the reader
// passed over would be lost by the save, so it is refused with the dictionary's message.
std::unique_ptr<TItemSession> OpenDictionaryToSave(const std::string& path, bool create = false);

// Saves the dictionary with a backup; a failure raises rtl::EWriteError with the
// dictionary's message, so the commands see every failure as an exception.
void SaveDictionary(TItemSession& d, const std::string& path);
// Raises rtl::EWriteError with the dictionary's StorageError() when there is one: the
// library's writers keep their failure there, the commands see it as an exception.
void RaiseStorageError(const TItemSession& d);

// The dictionary's column of that name (letter case aside); ELangException
// "Language not registration.\r\nThis is %s" when there is none.
TLanguage& ColumnNamed(TItemSession& d, const std::string& name);

// Texts for people are UTF-8; the dictionary holds the code page's bytes.
std::string ForPeople(const std::string& ansi);
// A message for people: messages carry both file names (UTF-8) and dictionary texts (the
// code page); one that is not UTF-8 as a whole is taken as the code page's.
std::string MessageForPeople(const std::string& message);
// A text given on the command line, in the code page; ELangException naming it (what: the
// argument) when the code page cannot hold it.
std::string FromPeople(const std::string& utf8, const std::string& what);

// The exchange format of --format NAME, else of the file's extension; null for an unknown
// NAME, after a usage line "<command>: unknown format ..." on err.
const TExchangeFormat* ChooseFormat(const std::string& name, const std::string& fileName,
                                    const std::string& command, std::ostream& err);
// --encoding: true for "utf8", false for "ansi"; a usage line on err and nullopt otherwise.
std::optional<bool> ChooseUtf8(const std::string& encoding, const std::string& command, std::ostream& err);

// An error of a command on a file, on one line (MessageForPeople); when the file is a
// dictionary stream with UTF-16 strings, a second line says so.
void ReportDictError(std::ostream& err, const std::string& path, const std::string& message);
// True when the file starts as the wide dictionary stream (export --wide) starts.
bool IsWideDictionaryFile(const std::string& path);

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

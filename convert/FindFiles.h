#pragma once
// The file search of a conversion run: the files of a directory that match a mask, and,
// when asked, those of its subdirectories first, depth first. The window and the command
// line build their lists with FindFormList.

#include <memory>
#include <string>
#include <vector>

#include "convert/FormFiles.h"
#include "platform/rtl/StagedFile.h"

// A folder of the search that could not be listed, and the system's reason.
struct TUnlistedFolder {
  std::string folder;  // as searched, without its final "/" ("." for the current folder)
  std::string reason;
};

// A folder the search listed: its open handle (null past the search's share of open files:
// then its path) and the staging files a listing found in it.
struct TListedFolder {
  rtl::TSharedFolder folder;
  std::string path;
  std::vector<std::string> stagingNames;
};

// The forms a search found, each with its folder's handle and the listing's stat of it.
struct TFormList {
  std::vector<TFormEntry> forms;
  std::vector<TUnlistedFolder> unlisted;
  std::vector<TListedFolder> folders;
  std::vector<std::string> Paths() const;
  // Folders whose handles the list keeps open. A tree of more folders than a quarter of the
  // process's limit of open files keeps the rest by path: each of their forms then opens its
  // folder once, when it is converted.
  std::size_t openFolders = 0;
};

// One folder and mask to search: `dir` is empty or ends with "/".
struct TFormSearch {
  std::string dir;
  std::string mask;
};

// Appends to `list` the regular files (and links to them) of `dir` matching `mask` (letter
// case ignored; several masks parted by ";" match a name any of them takes); "." and "..", folders, devices,
// pipes and sockets are never candidates, whatever the mask. With `subdirectories`, each subdirectory (not a
// link, not hidden) is searched first, at once, in listing order; a folder whose owner may not write it is
// searched like any other. Every folder that cannot be opened or listed (dir itself
// included) is appended to `unlisted`: a failure of the run; the search goes on with the
// others. Each folder is opened once and listed once, one stat per entry.
void FindForms(const std::string& dir, const std::string& mask, bool subdirectories, TFormList& list);

// The searches one after the other, each file once (the same file under another name
// included), in first-mention order; `foundBy`, when given, gets how many files (before that
// removal) and unlisted folders each search found.
TFormList FindFormList(const std::vector<TFormSearch>& searches, bool subdirectories,
                       std::vector<size_t>* foundBy = nullptr);

// The paths FindForms finds, for callers that need names only.
void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found, std::vector<TUnlistedFolder>& unlisted);

// The directory field split at its last "/" (on Windows "/" or "\"): the directory part
// with the separator, and the mask after it. A text without a separator is all mask.
void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask);

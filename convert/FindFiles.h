#pragma once
// The file search of a conversion run: the files of a directory that match a mask, and,
// when asked, those of its subdirectories first, depth first.

#include <string>
#include <vector>

// A folder of the search that could not be listed, and the system's reason.
struct TUnlistedFolder {
  std::string folder;  // as searched, without its final "/" ("." for the current folder)
  std::string reason;
};

// Appends to `found` the full names dir + name of the regular files (and links to them)
// matching `mask` (letter case ignored); "." and "..", folders, devices, pipes and sockets
// are never candidates, whatever the mask. With `subdirectories`, each plain subdirectory
// (the directory attribute alone: not a link, not read-only, not hidden) is searched first,
// at once, in listing order. Every folder that cannot be listed (dir itself included) is
// appended to `unlisted`; the search goes on with the others. `dir` is empty or ends with
// "/", because names are formed by concatenation.
void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found, std::vector<TUnlistedFolder>& unlisted);

// The directory field split at its last "/" (on Windows "/" or "\"): the directory part
// with the separator, and the mask after it. A text without a separator is all mask.
void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask);

#pragma once
// The file search of a conversion run: the files of a directory that match a mask, and,
// when asked, those of its subdirectories first, depth first.

#include <string>
#include <vector>

// Appends to `found` the full names dir + name of the entries matching `mask` (letter case
// ignored; directories and "." / ".." included when the mask names them, as the listing
// gives them). With `subdirectories`, each plain subdirectory (the directory attribute
// alone: not a link, not read-only, not hidden) is searched first, at once, in listing
// order. `dir` is empty or ends with "/", because names are formed by concatenation.
void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found);

// The directory field split at its last "/": the directory part with the separator, and
// the mask after it. A text without "/" is all mask.
void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask);

/*
 * Searches a folder by wildcard from a list read once: FindFirst collects the entries, and
 * FindNext walks that stored list, so names added later do not appear. Both go through nextMatch,
 * which applies the mask, then the excluded attributes, and fills the record.
 */
#include "platform/rtl/DirList.h"

#include <cerrno>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// Copies of a TSearchRec share this object, position included, so advancing one advances the
// others.
struct TSearchRec::Listing {
  std::vector<TFolderEntry> entries;  // "." and ".." first
  size_t next = 0;
  std::string mask;
};

namespace {

bool sameLetter(char a, char b) {
  return AnsiLowerChar(static_cast<unsigned char>(a)) == AnsiLowerChar(static_cast<unsigned char>(b));
}

bool match(const char* name, const char* mask) {
  // Iterative * matching with one backtrack point: linear enough for file names.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && sameLetter(*mask, *name))) {
      ++mask;
      ++name;
    } else if (star) {
      // Lets the last star take one more character and retries. For "aab" against "*ab", the try
      // at the first "a" fails at the second, and the retry from there matches.
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0' || (mask[0] == '.' && mask[1] == '*' && mask[2] == '\0');
}

int attributesOf(const TFolderEntry& entry) {
  int attr = 0;
  // A dangling link keeps the link's own bits.
  const bool link = entry.info.type == TFileType::Link;
  // A link to a folder therefore gets faSymLink and faDirectory together, 0x410.
  const TFileInfo& info = link && entry.target.Exists() ? entry.target : entry.info;
  if (link) attr |= faSymLink;
  if (info.IsFolder()) {
    attr |= faDirectory;
  } else if (info.IsRegular()) {
    attr |= faArchive;
  } else if (info.type != TFileType::Link) {
    attr |= faSysFile;
  }
  if (!info.OwnerMayWrite() && info.type != TFileType::Link) attr |= faReadOnly;
  const std::string& n = entry.name;
  if (info.hidden || (kDotNamesHidden && n.size() > 1 && n[0] == '.' && n != "..")) attr |= faHidden;
  if (info.system) attr |= faSysFile;
  return attr;
}

int nextMatch(TSearchRec& rec) {
  if (!rec.listing) return ENOENT;
  TSearchRec::Listing& l = *rec.listing;
  while (l.next < l.entries.size()) {
    // The position moves before the tests, so a skipped entry is not looked at again.
    const TFolderEntry& e = l.entries[l.next++];
    if (!match(e.name.c_str(), l.mask.c_str())) continue;
    const int attr = attributesOf(e);
    if (attr & rec.ExcludeAttr) continue;
    const TFileInfo& followed = e.Followed();
    rec.Name = e.name;
    rec.Attr = attr;
    rec.Size = followed.IsRegular() ? static_cast<std::int64_t>(followed.size) : 0;
    rec.Time = followed.modified;
    return 0;
  }
  return ENOENT;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return match(name.c_str(), mask.c_str());
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec) {
  // Drops an earlier search first; if opening the folder fails, FindNext then returns ENOENT
  // instead of continuing the old list.
  FindClose(rec);
  std::string folder = ExtractFilePath(path);
  auto listing = std::make_shared<TSearchRec::Listing>();
  listing->mask = ExtractFileName(path);
  TFolder open;
  if (const int error = fs::OpenFolder(folder, open)) return error;
  for (const char* dot : {".", ".."}) {
    TFolderEntry entry;
    entry.name = dot;
    if (fs::StatAt(open, dot, entry.info) == 0) listing->entries.push_back(std::move(entry));
  }
  std::vector<TFolderEntry> entries;
  if (const int error = fs::List(open, entries)) return error;
  for (auto& e : entries) listing->entries.push_back(std::move(e));
  // Only these four bits can exclude an entry. With attr = faDirectory the result is 0x0E, so
  // hidden, system and volume entries are skipped while regular files still appear; faAnyFile
  // gives 0.
  rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  rec.listing = std::move(listing);
  const int result = nextMatch(rec);
  if (result != 0) FindClose(rec);
  return result;
}

int FindNext(TSearchRec& rec) {
  return nextMatch(rec);
}

void FindClose(TSearchRec& rec) {
  rec.listing.reset();
}

}  // namespace rtl

/*
 * Walks a folder with readdir and hands back, one per call, the entries that pass both the name
 * mask and the attribute filter. FindFirst splits the path, opens the folder and keeps the handle
 * and mask in the record; FindNext carries on from that handle, so both end in nextMatch. Results
 * are errno values, with ENOENT also marking the end.
 */
#include "platform/rtl/DirList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// Copies of a TSearchRec share this handle and with it the read position; the folder is closed
// when the last of them lets go.
struct TSearchRec::Listing {
  DIR* dir = nullptr;
  std::string mask;
  ~Listing() {
    if (dir) ::closedir(dir);
  }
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
      // The last star swallows one more character and the rest is tried again: for "*ab" on "aab",
      // "b" fails at the second "a", so the retry starts there and fits.
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0' || (mask[0] == '.' && mask[1] == '*' && mask[2] == '\0');
}

int attributesOf(int dirFd, const char* name) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  int attr = 0;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    struct stat target {};
    // A dangling link keeps the link's own bits.
    if (::fstatat(dirFd, name, &target, 0) == 0) st = target;
  }
  if (S_ISDIR(st.st_mode)) {
    attr |= faDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr |= faArchive;
  } else if (!S_ISLNK(st.st_mode)) {
    attr |= faSysFile;
  }
  // st still describes a link here only when its target is gone, and a link's own mode says
  // nothing about writability.
  if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) attr |= faReadOnly;
  const std::string n = name;
  if (n.size() > 1 && n[0] == '.' && n != "..") attr |= faHidden;
  return attr;
}

int nextMatch(TSearchRec& rec) {
  if (!rec.listing || !rec.listing->dir) return ENOENT;
  DIR* dir = rec.listing->dir;
  while (const dirent* e = ::readdir(dir)) {
    if (!match(e->d_name, rec.listing->mask.c_str())) continue;
    const int attr = attributesOf(::dirfd(dir), e->d_name);
    if (attr & rec.ExcludeAttr) continue;
    struct stat st {};
    ::fstatat(::dirfd(dir), e->d_name, &st, 0);
    rec.Name = e->d_name;
    rec.Attr = attr;
    rec.Size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
    rec.Time = static_cast<std::int64_t>(st.st_mtime);
    return 0;
  }
  return ENOENT;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return match(name.c_str(), mask.c_str());
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec) {
  // Drops an earlier search first, so a failed open leaves nothing for FindNext to continue.
  FindClose(rec);
  std::string folder = ExtractFilePath(path);
  auto listing = std::make_shared<TSearchRec::Listing>();
  listing->mask = ExtractFileName(path);
  listing->dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing->dir) return errno ? errno : ENOENT;
  // Read-only and archive never exclude an entry. An attr of faDirectory gives 0x0E: hidden and
  // system entries are skipped, while ordinary files still come through.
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

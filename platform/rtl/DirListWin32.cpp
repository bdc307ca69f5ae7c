// The listing through FindFirstFileExW. Attributes are the file system's own (read-only 1,
// hidden 2, system 4, directory 16, archive 32), as the folder search reads them, plus
// faSymLink for a symbolic link or junction. The mask is matched by the program, not by the
// system, so that short 8.3 names never make a name match ("*.dfm" and "x.dfm~").
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile

#include <cerrno>

#include "platform/rtl/DirList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/OsWin32.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

struct TSearchRec::Listing {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW pending{};
  bool hasPending = false;
  std::string mask;
  ~Listing() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

namespace {

bool sameLetter(char a, char b) {
  return AnsiLowerChar(static_cast<unsigned char>(a)) == AnsiLowerChar(static_cast<unsigned char>(b));
}

bool match(const char* name, const char* mask) {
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
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0' || (mask[0] == '.' && mask[1] == '*' && mask[2] == '\0');
}

int attributesOf(const WIN32_FIND_DATAW& data) {
  int attr = static_cast<int>(data.dwFileAttributes) & (faReadOnly | faHidden | faSysFile | faDirectory | faArchive);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT))
    attr |= faSymLink;
  return attr;
}

int nextMatch(TSearchRec& rec) {
  if (!rec.listing || rec.listing->find == INVALID_HANDLE_VALUE) return ENOENT;
  TSearchRec::Listing& l = *rec.listing;
  for (;;) {
    if (!l.hasPending && !::FindNextFileW(l.find, &l.pending)) return ENOENT;
    l.hasPending = false;
    const std::string name = win32::Utf8(l.pending.cFileName);
    if (!match(name.c_str(), l.mask.c_str())) continue;
    const int attr = attributesOf(l.pending);
    if (attr & rec.ExcludeAttr) continue;
    rec.Name = name;
    rec.Attr = attr;
    rec.Size = (attr & faDirectory) ? 0
                                    : static_cast<std::int64_t>((static_cast<std::uint64_t>(l.pending.nFileSizeHigh) << 32) |
                                                                l.pending.nFileSizeLow);
    const std::uint64_t t = (static_cast<std::uint64_t>(l.pending.ftLastWriteTime.dwHighDateTime) << 32) |
                            l.pending.ftLastWriteTime.dwLowDateTime;
    rec.Time = static_cast<std::int64_t>(t / 10000000ULL) - 11644473600LL;
    return 0;
  }
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  return match(name.c_str(), mask.c_str());
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec) {
  FindClose(rec);
  const std::string folder = ExtractFilePath(path);
  auto listing = std::make_shared<TSearchRec::Listing>();
  listing->mask = ExtractFileName(path);
  const std::wstring pattern = win32::SystemPath((folder.empty() ? std::string(".\\") : folder) + "*");
  listing->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &listing->pending, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing->find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ENOENT : win32::ErrnoOf(error);
  }
  listing->hasPending = true;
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

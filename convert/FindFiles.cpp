#include "convert/FindFiles.h"

#include <cstring>

#include "platform/rtl/DirList.h"

namespace {

std::string FolderName(const std::string& dir) {
  if (dir.empty()) return ".";
  if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
  return dir;
}

// Zero when the folder can be listed, else the system's error. A folder that can be opened
// always lists its "." entry.
int ListingError(const std::string& dir) {
  rtl::TSearchRec rec;
  const int rc = rtl::FindFirst(dir + ".", rtl::faDirectory, rec);
  rtl::FindClose(rec);
  return rc;
}

}  // namespace

void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found, std::vector<TUnlistedFolder>& unlisted) {
  // No name matches an empty mask, so there is nothing to look for below either.
  if (mask.empty()) return;
  if (const int error = ListingError(dir)) {
    unlisted.push_back({FolderName(dir), std::strerror(error)});
    return;
  }
  rtl::TSearchRec rec;
  if (subdirectories) {
    for (int rc = rtl::FindFirst(dir + "*.*", rtl::faDirectory, rec); rc == 0; rc = rtl::FindNext(rec)) {
      if (rec.Name == "." || rec.Name == "..") continue;
      if (rec.Attr == rtl::faDirectory) FindFormFiles(dir + rec.Name + "/", mask, true, found, unlisted);
    }
    rtl::FindClose(rec);
  }
  // Hidden names count (the mask decides); folders and special files never do.
  for (int rc = rtl::FindFirst(dir + mask, rtl::faArchive | rtl::faReadOnly | rtl::faHidden, rec); rc == 0;
       rc = rtl::FindNext(rec))
    if (rec.Attr & rtl::faArchive) found.push_back(dir + rec.Name);
  rtl::FindClose(rec);
}

void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask) {
#ifdef _WIN32
  // Windows names folders with "\" as well.
  const size_t slash = field.find_last_of("/\\");
#else
  const size_t slash = field.rfind('/');
#endif
  directory = slash == std::string::npos ? std::string() : field.substr(0, slash + 1);
  mask = slash == std::string::npos ? field : field.substr(slash + 1);
}

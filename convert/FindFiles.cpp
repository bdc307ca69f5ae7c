#include "convert/FindFiles.h"

#include "platform/rtl/DirList.h"

void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found) {
  // No name matches an empty mask, so there is nothing to look for below either.
  if (mask.empty()) return;
  rtl::TSearchRec rec;
  if (subdirectories) {
    for (int rc = rtl::FindFirst(dir + "*.*", rtl::faDirectory, rec); rc == 0; rc = rtl::FindNext(rec)) {
      if (rec.Name == "." || rec.Name == "..") continue;
      if (rec.Attr == rtl::faDirectory) FindFormFiles(dir + rec.Name + "/", mask, true, found);
    }
    rtl::FindClose(rec);
  }
  for (int rc = rtl::FindFirst(dir + mask, rtl::faAnyFile, rec); rc == 0; rc = rtl::FindNext(rec))
    found.push_back(dir + rec.Name);
  rtl::FindClose(rec);
}

void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask) {
  const size_t slash = field.rfind('/');
  directory = slash == std::string::npos ? std::string() : field.substr(0, slash + 1);
  mask = slash == std::string::npos ? field : field.substr(slash + 1);
}

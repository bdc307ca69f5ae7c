// The calls of the file-system layer that are the same on every system, built on its own
// system calls (FileSystemPosix.cpp, FileSystemWin32.cpp).

#include <algorithm>
#include <cerrno>

#include "platform/rtl/FileSystem.h"

namespace rtl::fs {

int ReadAll(const TFile& file, std::string& bytes, std::uint64_t sizeHint) {
  // One read for a file whose size is known: a short read past that size is its end.
  bytes.resize(static_cast<size_t>(sizeHint) + 1);
  size_t done = 0;
  for (;;) {
    std::int64_t n = 0;
    if (const int error = ReadSome(file, bytes.data() + done, bytes.size() - done, n)) {
      bytes.clear();
      return error;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done == bytes.size()) {
      bytes.resize(std::max<size_t>(bytes.size() * 2, 65536));
      continue;
    }
    if (sizeHint && done >= sizeHint) break;
  }
  bytes.resize(done);
  return 0;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  TFile file;
  if (const int error = OpenForReading(path, file)) return error;
  TFileInfo info;
  if (const int error = Info(file, info)) return error;
  if (info.IsFolder()) return EISDIR;
  return ReadAll(file, bytes, info.IsRegular() ? info.size : 0);
}

}  // namespace rtl::fs

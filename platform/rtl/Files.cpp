/*
 * Turns the results of the fs layer into the answers its callers expect. Deleting, renaming and
 * reading pass the layer's error code through one helper into errno, while WriteAll hands the code
 * back directly. The path functions split names as plain text, and ResolveLinks builds on them to
 * follow symbolic links one step at a time.
 */
#include "platform/rtl/Files.h"

#include <cerrno>

#include "platform/rtl/FileSystem.h"

namespace rtl {

namespace {

// The layer's answers, passed on through errno as the callers of these calls expect.
bool Done(int error) {
  // On success errno keeps its earlier value, so it means something only after a false result.
  if (error) errno = error;
  return error == 0;
}

}  // namespace

const char* FileTypeText(TFileType type) {
  switch (type) {
    case TFileType::Missing:
      return "no such file";
    case TFileType::Regular:
      return "a regular file";
    case TFileType::Directory:
      return "a folder";
    case TFileType::Link:
      return "a symbolic link";
    case TFileType::Pipe:
      return "a named pipe";
    case TFileType::Socket:
      return "a socket";
    case TFileType::Device:
      return "a device";
    case TFileType::Other:
      break;
  }
  return "a special file";
}

THandle& THandle::operator=(THandle&& other) noexcept {
  // Without this test a self-move would close the handle and then lose it.
  if (this != &other) {
    Close();
    native_ = other.native_;
    other.native_ = kNoHandle;
  }
  return *this;
}

bool IsAbsolute(const std::string& path) {
  if (!path.empty() && kPathSeparators.find(path.front()) != std::string_view::npos) return true;
  // A drive's letter ("C:\\...") where "\\" separates.
  return kPathSeparators.size() > 1 && path.size() > 2 && path[1] == ':' &&
         kPathSeparators.find(path[2]) != std::string_view::npos;
}

bool FileExists(const std::string& path) {
  TFileInfo info;
  // Any failing Stat gives false, not only a missing file.
  return fs::Stat(path, info) == 0 && info.IsRegular();
}

bool DirectoryExists(const std::string& path) {
  TFileInfo info;
  return fs::Stat(path, info) == 0 && info.IsFolder();
}

bool DeleteFile(const std::string& path) {
  return Done(fs::Remove(path));
}

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
  return Done(fs::RenameNoReplace(oldPath, newPath));
}

int WriteAll(const TFile& file, std::string_view bytes) {
  return fs::WriteAll(file, bytes);
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  return Done(fs::ReadWholeFile(path, bytes));
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  // The slash stays with the folder, so folder plus name gives the path again: "a/b.txt" splits
  // into "a/" and "b.txt".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLinks(std::string path) {
  // The bound ends a circle of links; after 40 steps the name reached is returned, even if it is
  // still a link.
  for (int depth = 0; depth < 40; ++depth) {
    TFileInfo info;
    if (fs::Stat(path, info, false) != 0 || info.type != TFileType::Link) return path;
    std::string target;
    if (fs::ReadLink(path, target) != 0 || target.empty()) return path;
    // A relative target counts from the link's own folder: "/a/cur" pointing to "b/x" becomes
    // "/a/b/x".
    path = IsAbsolute(target) ? target : ExtractFilePath(path) + target;
  }
  return path;
}

}  // namespace rtl

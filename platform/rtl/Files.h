#pragma once
// File operations the program needs, returning true or false like the platform calls they
// stand for (errno tells why on false). Names are bytes and never pass through a code page.

#include <string>
#include <string_view>

#include "platform/rtl/FileSystem.h"

namespace rtl {

// True for an existing regular file (following symbolic links).
bool FileExists(const std::string& path);
// True for an existing directory (following symbolic links).
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);
// Fails when newPath already exists, as the platform call does: callers delete first.
bool RenameFile(const std::string& oldPath, const std::string& newPath);

// Whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// All of bytes to an open file, through short writes and interrupted calls; 0, or the
// system's error (ENOSPC for a write that takes nothing).
int WriteAll(const TFile& file, std::string_view bytes);
// Files are replaced only through the staged write of StagedFile.h.

// The folder part of a path including its trailing "/" (empty when there is none), and
// the rest.
// The name a path finally stands for after following a chain of symbolic links; a dangling
// link gives the name it points to, so a write creates that file.
std::string ResolveLinks(std::string path);
std::string ExtractFilePath(const std::string& path);
// Whether a path names its place from the root ("/...", on Windows also "\\..." and "C:\\...").
bool IsAbsolute(const std::string& path);
std::string ExtractFileName(const std::string& path);

}  // namespace rtl

#pragma once
// File operations the program needs, returning true or false like the platform calls they
// stand for (errno tells why on false). Names are bytes and never pass through a code page.

#include <string>
#include <string_view>

namespace rtl {

// True for an existing regular file (following symbolic links).
bool FileExists(const std::string& path);
// True for an existing directory (following symbolic links).
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);
// Fails when newPath already exists, as the platform call does: callers delete first.
bool RenameFile(const std::string& oldPath, const std::string& newPath);
// Copies source over target (replacing it unless failIfExists). The copy is written to a
// temporary file in the target's folder and renamed, so a failed copy never leaves half a
// file; it gets the source's permission bits.
bool CopyFile(const std::string& source, const std::string& target, bool failIfExists = false);

// Whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// Replaces the file's content all at once: a temporary file in the same folder, flushed to
// disk, renamed over the old one. A symbolic link is followed so its target is replaced and
// the link stays; an existing file keeps its permission bits. On failure the old file is
// untouched and no temporary file is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The folder part of a path including its trailing "/" (empty when there is none), and
// the rest.
// The name a path finally stands for after following a chain of symbolic links; a dangling
// link gives the name it points to, so a write creates that file.
std::string ResolveLinks(std::string path);
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);

}  // namespace rtl

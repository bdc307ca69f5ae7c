#pragma once
// Directory listing in the platform's shape: FindFirst / FindNext / FindClose over the
// entries of dir + mask, with attributes mapped from the Linux mode bits (never from what
// the current user may do, so root sees the same attributes):
//   directory 16 for a directory (a link to one included); archive 32 for a regular file;
//   read-only 1 when the owner write bit is missing; hidden 2 for a name starting with "."
//   ("." and ".." excepted); system 4 for devices, sockets and pipes; faSymLink for a
//   symbolic link, on top of its target's attributes. A plain directory thus carries 16 alone.
//   On Windows the read-only, hidden and system attributes are the file's own, and a dot
//   name is not hidden.
// Entries come in the order the file system returns them, "." and ".." included. The mask's
// * and ? match without regard to letter case; "*.*" matches every name, and more generally
// a final ".*" also matches a name without a dot.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rtl {

constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;
constexpr int faSymLink = 0x400;

struct TSearchRec {
  std::string Name;
  int Attr = 0;
  std::int64_t Size = 0;
  std::int64_t Time = 0;  // modification time, seconds since 1970
  // Entries carrying one of these attributes are skipped (hidden, system, volume and
  // directory, unless the search asked for them).
  int ExcludeAttr = 0;

  // The open listing; released by FindClose or with the record.
  struct Listing;
  std::shared_ptr<Listing> listing;
};

// Starts a listing of path = folder part + mask (the folder part may be empty: the current
// folder). Returns 0 and fills rec with the first matching entry, or a non-zero error code
// (ENOENT when the folder is missing or nothing matches).
int FindFirst(const std::string& path, int attr, TSearchRec& rec);
// The next matching entry: 0, or non-zero when there are no more.
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// True when name matches the wildcard mask.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace rtl

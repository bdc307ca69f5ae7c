#pragma once
// Helpers shared by the fuzz targets.
//
// A target hands the input to one reader and accepts only the program's own exceptions
// (rtl::Exception and its subclasses): that is what a reader must answer bad input with.
// Anything else (std::bad_alloc, std::length_error, an out-of-range access, a crash, a
// sanitizer report) escapes to libFuzzer and counts as a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A private folder for targets whose reader takes a file name; it lives as long as the
// process and is removed at exit. /dev/shm when there is one, so no input touches a disk.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Full path of a name inside the folder.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Replaces the file's content; aborts when it cannot, since the run would prove nothing.
  std::string write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

// Runs f and swallows the program's own exceptions, which are the expected answer to bad
// input. Returns false when one was raised.
template <class F>
bool expectOwnErrors(F&& f) {
  try {
    f();
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

// Stops the run with a message: an invariant of the reader did not hold.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz

/*
 * Gives fuzz targets a temporary folder for their inputs and a failure report that ends the
 * process.
 */
#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fuzz {

ScratchDir::ScratchDir() {
  std::string base = "/dev/shm";
  struct stat st {};
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base.c_str(), W_OK) != 0)
    base = std::filesystem::temp_directory_path().string();
  std::string templ = base + "/formwright-fuzz-XXXXXX";
  // mkdtemp overwrites the X characters in place, so templ then holds the real path.
  if (!::mkdtemp(templ.data())) fail("cannot create a scratch folder under " + base);
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(std::string_view name, std::string_view content) const {
  const std::string path = file(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closed before the check, so a failed final flush counts too.
  out.close();
  if (!out) fail("cannot write " + path);
  return path;
}

// Aborts instead of throwing, so expectOwnErrors cannot swallow it.
void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz

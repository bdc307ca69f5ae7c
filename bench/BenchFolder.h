#pragma once
// A folder of the benchmark run's own under the temporary folder, made at first use and
// removed with what was made in it when the program ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class RunFolder {
 public:
  explicit RunFolder(const std::string& stem)
      : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench

// The floor of a run that only reads, for bench/prefilter.sh: every *.dfm under a folder
// opened, stat'ed, read whole into one reused buffer and closed, in one process, with
// nothing else.
//   read_tree FOLDER

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string buffer;
unsigned long long total = 0;

int Read(const char* path, const struct stat*, int type, struct FTW*) {
  const size_t n = std::strlen(path);
  if (type != FTW_F || n <= 4 || std::strcmp(path + n - 4, ".dfm") != 0) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (buffer.size() < static_cast<size_t>(st.st_size) + 1)
      buffer.resize(static_cast<size_t>(st.st_size) + 1);
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) total += static_cast<unsigned long long>(got);
  }
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_tree FOLDER\n");
    return 2;
  }
  if (::nftw(argv[1], Read, 64, FTW_PHYS) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%llu bytes\n", total);
  return 0;
}

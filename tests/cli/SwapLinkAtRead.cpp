// Preloaded into the real program by LinkSwappedAtTheRead.sh: the first read of the file
// SWAP_AT_READ_OF names first points the link SWAP_LINK at SWAP_TO (a new link renamed over
// it, as a user would swap it), so the swap falls between the program's checks and its use.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  static bool swapped = false;
  const char* of = std::getenv("SWAP_AT_READ_OF");
  if (!swapped && of) {
    char path[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
    if (n > 0) {
      path[n] = '\0';
      if (std::strcmp(path, of) == 0) {
        swapped = true;
        const std::string link = std::getenv("SWAP_LINK");
        const std::string temp = link + ".swap";
        unlink(temp.c_str());
        if (symlink(std::getenv("SWAP_TO"), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0)
          std::perror("swap");
      }
    }
  }
  return real(fd, buffer, count);
}

// The floor of a rewrite in place, for bench/convert.sh: every *.dfm under a folder read and
// written back unchanged through a temporary file beside it and a rename, with nothing of
// the converter (no checks, no backup, no lock, no conversion) and only the system calls
// the pattern needs. How the new content is made durable is the mode:
//   none      no flush at all
//   file      fdatasync of each file before its rename
//   group     groups of 64: each file's write-out started, then an fdatasync of each, the
//             renames, one fsync of each folder (what the converter does)
//   syncfs    groups of 64: each file's write-out started, one syncfs, the renames, one
//             fsync of each folder
//   read      no write: each file opened, stat'ed through its descriptor and read whole, as
//             the converter reads a form (the floor of a check, a dry run, a rerun)
// With PROCESSES > 1 the folders are dealt out to that many processes.
//   rewrite_floor FOLDER MODE [PROCESSES]

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::vector<std::string>> byFolder;

int Collect(const char* path, const struct stat*, int type, struct FTW*) {
  const size_t n = std::strlen(path);
  if (type == FTW_F && n > 4 && std::strcmp(path + n - 4, ".dfm") == 0) {
    const std::string p(path);
    byFolder[p.substr(0, p.rfind('/') + 1)].push_back(p);
  }
  return 0;
}

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

struct Staged {
  std::string target, temp;
  int fd;
};

// Reads the file and writes it under a temporary name; the file stays open in `fd`.
Staged Stage(const std::string& file, std::string& buffer, bool startWriteOut) {
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Die(file);
  struct stat st {};
  if (::fstat(in, &st) != 0) Die(file);
  buffer.resize(static_cast<size_t>(st.st_size) + 1);
  const ssize_t n = ::read(in, buffer.data(), buffer.size());
  if (n < 0) Die(file);
  ::close(in);
  const std::string temp =
      file.substr(0, file.rfind('/') + 1) + ".floor.tmp." + file.substr(file.rfind('/') + 1);
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) Die(temp);
  if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) Die(temp);
  if (startWriteOut) ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
  return {file, temp, out};
}

void SyncFolders(const std::set<std::string>& folders) {
  for (const auto& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) Die(folder);
    ::close(fd);
  }
}

// Opens, stats and reads the file whole, then closes it.
void ReadOnly(const std::string& file, std::string& buffer) {
  const int in = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) Die(file);
  struct stat st {};
  if (::fstat(in, &st) != 0) Die(file);
  buffer.resize(static_cast<size_t>(st.st_size) + 1);
  if (::read(in, buffer.data(), buffer.size()) < 0) Die(file);
  ::close(in);
}

void Rewrite(const std::vector<std::string>& files, const std::string& mode) {
  std::string buffer;
  if (mode == "read") {
    for (const auto& f : files) ReadOnly(f, buffer);
    return;
  }
  if (mode == "none" || mode == "file") {
    for (const auto& f : files) {
      Staged s = Stage(f, buffer, false);
      if (mode == "file" && ::fdatasync(s.fd) != 0) Die(s.temp);
      ::close(s.fd);
      if (::rename(s.temp.c_str(), s.target.c_str()) != 0) Die(s.temp);
    }
    return;
  }
  std::vector<Staged> group;
  auto commit = [&] {
    if (group.empty()) return;
    if (mode == "syncfs") {
      if (::syncfs(group.front().fd) != 0) Die("syncfs");
    } else {
      for (auto& s : group)
        if (::fdatasync(s.fd) != 0) Die(s.temp);
    }
    std::set<std::string> folders;
    for (auto& s : group) {
      ::close(s.fd);
      if (::rename(s.temp.c_str(), s.target.c_str()) != 0) Die(s.temp);
      folders.insert(s.target.substr(0, s.target.rfind('/') + 1));
    }
    SyncFolders(folders);
    group.clear();
  };
  for (const auto& f : files) {
    group.push_back(Stage(f, buffer, true));
    if (group.size() == 64) commit();
  }
  commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rewrite_floor FOLDER none|file|group|syncfs|read [PROCESSES]\n");
    return 2;
  }
  const std::string mode = argv[2];
  if (mode != "none" && mode != "file" && mode != "group" && mode != "syncfs" && mode != "read") return 2;
  const int processes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  if (::nftw(argv[1], Collect, 64, FTW_PHYS) != 0) Die(argv[1]);
  std::vector<std::vector<std::string>> shares(static_cast<size_t>(processes));
  size_t k = 0;
  for (auto& [folder, files] : byFolder) {
    auto& share = shares[k++ % shares.size()];
    share.insert(share.end(), files.begin(), files.end());
  }
  if (processes == 1) {
    Rewrite(shares[0], mode);
    return 0;
  }
  for (const auto& share : shares) {
    const pid_t child = ::fork();
    if (child < 0) Die("fork");
    if (child == 0) {
      Rewrite(share, mode);
      std::_Exit(0);
    }
  }
  int failed = 0, status = 0;
  while (::wait(&status) > 0)
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
  return failed;
}

/*
 * Gives tests scratch folders that are removed with their object, whole-file reading and writing
 * in binary mode, paths to fixture and corpus data, and a way to run a check without root rights.
 * TempDir's write goes through writeFile, which throws when the file cannot be opened. On POSIX
 * the check runs in a forked child that reports back by exit status, so changes it makes to
 * variables do not reach the caller; on Windows it is not run and the answer is NoUser.
 */
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <process.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fwtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() /
                     ("formwright-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    // True only for a folder made by this call, so a name already taken leads to another try and
    // is not shared.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make read-only folders made by a test removable again.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before the iterator steps into the folder. Links are skipped because
    // permissions would follow them to their target.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return (path_ / name).generic_string();
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  auto p = path_ / name;
  fs::create_directories(p.parent_path());
  writeFile(p, bytes);
  return p.generic_string();
}

std::string fixture(std::string_view relative) {
  return (fs::path(FORMWRIGHT_FIXTURES_DIR) / relative).generic_string();
}

// A non-empty environment variable wins and is not checked. Otherwise an empty path means there is
// no corpus folder.
fs::path corpusDir() {
  if (const char* env = std::getenv("FORMWRIGHT_CORPUS"); env && *env) return env;
  fs::path p(FORMWRIGHT_CORPUS_DIR);
  std::error_code ec;
  return fs::is_directory(p, ec) ? fs::canonical(p, ec) : fs::path();
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifdef _WIN32
// Windows has no user to drop to from a test: the permission checks are the POSIX build's.
bool runningAsRoot() {
  return false;
}

UnprivilegedRun RunUnprivileged(const fs::path&, const std::function<void()>&) {
  return UnprivilegedRun::NoUser;
}
#else
bool runningAsRoot() {
  return ::geteuid() == 0;
}

UnprivilegedRun RunUnprivileged(const fs::path& work, const std::function<void()>& check) {
  constexpr int kNoUser = 77;
  // Flushed first, or text still buffered would be copied by fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return UnprivilegedRun::Failed;
  if (pid == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody) ::_exit(kNoUser);
      const uid_t uid = nobody->pw_uid;
      const gid_t gid = nobody->pw_gid;
      std::error_code ec;
      // Done while still root, and with lchown so that a link's target keeps its owner.
      if (::lchown(work.c_str(), uid, gid) != 0) ::_exit(kNoUser);
      for (auto it = fs::recursive_directory_iterator(work, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (::lchown(it->path().c_str(), uid, gid) != 0) ::_exit(kNoUser);
      // The user id goes last: once root is given up, the process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
        ::_exit(kNoUser);
    }
    check();
    // _exit does not flush stdio, so buffered failure messages would be lost.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A child killed by a signal has no exit code and counts as Failed.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return UnprivilegedRun::Failed;
  if (WEXITSTATUS(status) == kNoUser) return UnprivilegedRun::NoUser;
  return WEXITSTATUS(status) == 0 ? UnprivilegedRun::Passed : UnprivilegedRun::Failed;
}

#endif

}  // namespace fwtest

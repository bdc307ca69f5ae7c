#pragma once
// Helpers shared by every test program: a temporary folder that removes itself,
// fixture lookup independent of the current folder, and checks of an exception's
// class and message together.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <cstdlib>
// The POSIX calls the tests set the environment with.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return ::_putenv_s(name, value);
}
inline int unsetenv(const char* name) {
  return ::_putenv_s(name, "");
}
#endif

namespace fwtest {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the guard goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Full path of a name inside the folder, as a string with "/" separators.
  std::string file(std::string_view name) const;
  // Writes bytes to a file inside the folder (creating parent folders) and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Path of a file under tests/fixtures.
std::string fixture(std::string_view relative);
// The shared corpus of real forms, or an empty path when this checkout has none.
std::filesystem::path corpusDir();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// True when the tests run as root, where permission checks cannot fail.
bool runningAsRoot();

enum class UnprivilegedRun { Passed, Failed, NoUser };
#ifdef _WIN32
inline constexpr const char* kNoUserReason =
    "POSIX permissions: no unprivileged user to run as under Windows";
#else
inline constexpr const char* kNoUserReason = "no unprivileged user";
#endif

// Runs `check` in a child process as a user whose permissions are checked: the tests' own
// user, or "nobody" when they run as root (the folder `work` and everything in it are
// handed to that user first). GoogleTest checks inside `check` report from the child,
// which fails when any of them failed. NoUser when root cannot become another user.
UnprivilegedRun RunUnprivileged(const std::filesystem::path& work, const std::function<void()>& check);

}  // namespace fwtest

// Runs `check` as an unprivileged user (see fwtest::RunUnprivileged); the test fails when
// the check failed and is skipped only when there is no user to run as.
#define EXPECT_UNPRIVILEGED(work, ...)                                                      \
  do {                                                                                      \
    const ::fwtest::UnprivilegedRun run_ = ::fwtest::RunUnprivileged(work, __VA_ARGS__);    \
    if (run_ == ::fwtest::UnprivilegedRun::NoUser) GTEST_SKIP() << ::fwtest::kNoUserReason; \
    EXPECT_EQ(run_, ::fwtest::UnprivilegedRun::Passed) << "the unprivileged check failed";  \
  } while (0)

// Checks that `statement` throws exactly `type` (or a subclass) with message `msg`.
#define EXPECT_THROW_MSG(statement, type, msg)                                          \
  do {                                                                                  \
    try {                                                                               \
      statement;                                                                        \
      ADD_FAILURE() << "expected " #type " with message \"" << (msg) << "\", got none"; \
    } catch (const type& e_) {                                                          \
      EXPECT_EQ(std::string(e_.what()), std::string(msg));                              \
    } catch (const std::exception& e_) {                                                \
      ADD_FAILURE() << "expected " #type ", got another exception: " << e_.what();      \
    }                                                                                   \
  } while (0)

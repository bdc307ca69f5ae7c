/*
 * Writes new content to a uniquely named file in the target's folder, then swaps it in by a
 * rename, which replaces the old file in one step. The constructor writes and closes, Flush waits
 * for the disk and Commit renames, in that order, so the new name never points at content still on
 * its way to disk. Without Commit the target stays untouched.
 */
#include "convert/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace {

[[noreturn]] void Raise(const std::string& target, int error) {
  throw rtl::EFCreateError(
      rtl::Format("Cannot create file \"%s\". %s", {target, std::generic_category().message(error)}));
}

}  // namespace

TStagedFile::TStagedFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode)
    : target_(target), real_(rtl::ResolveLinks(target)) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool replacing = ::stat(real_.c_str(), &old) == 0;
  if (!mode && replacing) mode = old.st_mode & 07777;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = rtl::ExtractFilePath(real_) + "." + rtl::ExtractFileName(real_) + "." +
            std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    // O_EXCL refuses a name already in use, which leads to another try with the next counter
    // value.
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      temp_.clear();
      Raise(target_, error);
    }
  }
  if (fd < 0) {
    temp_.clear();
    Raise(target_, EEXIST);
  }
  int error = 0;
  for (size_t done = 0; done < bytes.size() && !error;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : ENOSPC;
    else
      done += static_cast<size_t>(n);
  }
  // The new file is the writer's; an existing file stays its owner's and its group's, as an
  // overwrite in place would keep them. Who may not hand a file over (anyone but root, for
  // another owner) keeps the file as the system gives it.
  if (!error && replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Done before fchmod, because a change of owner can clear the set-user-ID and set-group-ID
    // bits.
    [[maybe_unused]] const int refused = ::fchown(fd, old.st_uid, old.st_gid);
  }
  if (!error && mode && ::fchmod(fd, *mode) != 0) error = errno;
  // Starts the disk write without waiting; the result is ignored, as Flush does the waiting and
  // reports errors.
  if (!error) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    // The destructor does not run when a constructor throws, so the temporary file is removed
    // here.
    Discard();
    Raise(target_, error);
  }
}

TStagedFile::~TStagedFile() {
  Discard();
}

void TStagedFile::Discard() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void TStagedFile::Flush() {
  // A fresh descriptor serves, since fdatasync covers the file's data, not just what one
  // descriptor wrote.
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Raise(target_, errno);
  const int error = ::fdatasync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error) Raise(target_, error);
}

void TStagedFile::Commit() {
  if (::rename(temp_.c_str(), real_.c_str()) != 0) Raise(target_, errno);
  committed_ = true;
}

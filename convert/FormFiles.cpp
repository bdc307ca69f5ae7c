#include "convert/FormFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile

#include "platform/rtl/OsWin32.h"
#else
#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "convert/ConvertEngine.h"
#include "convert/TextForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"

namespace {

// Thread-safe, unlike strerror: files are converted on several threads at once.
std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

[[noreturn]] void RaiseOpen(const std::string& fileName, int error) {
  throw rtl::EFOpenError(rtl::Format("Cannot open file \"%s\". %s", {fileName, ErrorText(error)}));
}

[[noreturn]] void RaiseCreate(const std::string& fileName, const std::string& reason) {
  throw rtl::EFCreateError(rtl::Format("Cannot create file \"%s\". %s", {fileName, reason}));
}

// A form file opened once: what stat says of it, its bytes, and the open file, which holds
// the form's lock when one was asked for. `isLink` tells whether the name is a symbolic link.
struct OpenedForm {
  TFormLock file;
  struct stat st {};
  bool isLink = false;
  std::shared_ptr<void> memory;  // the batch's memory reserved for it
  std::string bytes;
};

int OpenForReading(const std::string& fileName, bool& isLink) {
#ifdef _WIN32
  int fd = rtl::win32::Open(fileName, O_RDONLY, true);
  isLink = fd < 0 && errno == ELOOP;
  if (isLink) fd = rtl::win32::Open(fileName, O_RDONLY);
  return fd;
#else
  // Not blocking: a pipe or a device that the mask matches ("*.*") would otherwise wait.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Without following links first: most names are no link, and the open tells which are.
  int fd = ::open(fileName.c_str(), kFlags | O_NOFOLLOW);
  isLink = fd < 0 && errno == ELOOP;
  if (isLink) fd = ::open(fileName.c_str(), kFlags);
  return fd;
#endif
}

// Renaming a new file over an old one would get around a read-only file, which the
// system the forms come from refuses to overwrite; the owner's write bit decides, so the
// answer is the same for every user, root included.
void CheckWritable(const std::string& fileName, const struct stat& st) {
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) RaiseCreate(fileName, ErrorText(EACCES));
}

// Takes the lock of the open form; false when, meanwhile, another file has been put at its
// name (the lock then holds the old one, which no longer is the form).
bool Lock(const std::string& fileName, OpenedForm& form, const TPrepareContext& context) {
  const int fd = form.file.Fd();
#ifdef _WIN32
  if (const int error = rtl::win32::Lock(fd, false); error != 0) {
    if (error == EWOULDBLOCK) {
      if (context.beforeWaiting) context.beforeWaiting();
      if (context.waiting) context.waiting(fileName);
      if (const int waited = rtl::win32::Lock(fd, true); waited != 0) RaiseOpen(fileName, waited);
      if (rtl::win32::FStat(fd, form.st) != 0) RaiseOpen(fileName, errno);
    } else if (error != ENOLCK) {
      RaiseOpen(fileName, error);
    }
  }
  struct stat now {};
  return rtl::win32::Stat(fileName, now) == 0 && now.st_dev == form.st.st_dev && now.st_ino == form.st.st_ino;
#else
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      if (context.beforeWaiting) context.beforeWaiting();
      if (context.waiting) context.waiting(fileName);
      int result = 0;
      while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
      if (result != 0) RaiseOpen(fileName, errno);
      // The run that held it may have changed the file's names meanwhile (a backup linked
      // to it before that run stopped): what is known of it is taken again.
      if (::fstat(fd, &form.st) != 0) RaiseOpen(fileName, errno);
    } else if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
      RaiseOpen(fileName, errno);
    }
    // A file system without locks has nothing to wait for.
  }
  // Between the open and the lock another run may have put its new form at the name.
  struct stat now {};
  return ::stat(fileName.c_str(), &now) == 0 && now.st_dev == form.st.st_dev && now.st_ino == form.st.st_ino;
#endif
}

bool ReadAll(int fd, std::string& bytes, off_t size) {
  // One read for a file whose size is known: a short read past that size is its end.
  bytes.resize(static_cast<size_t>(size) + 1);
  size_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (done == bytes.size()) {
      bytes.resize(bytes.size() * 2);
      continue;
    }
    if (done >= static_cast<size_t>(size)) break;
  }
  bytes.resize(done);
  return true;
}

// Opens the form, takes its lock when asked, checks it, then reads it. `writable` refuses
// a read-only form before it is read.
OpenedForm OpenForm(const std::string& fileName, const TPrepareContext& context, bool lock, bool writable) {
  OpenedForm form;
  for (;;) {
    const int fd = OpenForReading(fileName, form.isLink);
    if (fd < 0) {
      const int error = errno;
      struct stat st {};
      // A read-only form says so, also when it cannot be read either.
#ifdef _WIN32
      if (writable && rtl::win32::Stat(fileName, st) == 0) CheckWritable(fileName, st);
#else
      if (writable && ::stat(fileName.c_str(), &st) == 0) CheckWritable(fileName, st);
#endif
      RaiseOpen(fileName, error);
    }
    form.file = TFormLock(fd);
#ifdef _WIN32
    if (rtl::win32::FStat(fd, form.st) != 0) RaiseOpen(fileName, errno);
#else
    if (::fstat(fd, &form.st) != 0) RaiseOpen(fileName, errno);
#endif
    if (S_ISDIR(form.st.st_mode)) RaiseOpen(fileName, EISDIR);
    if (!S_ISREG(form.st.st_mode))
      throw rtl::EFOpenError(rtl::Format("Cannot open file \"%s\". %s", {fileName, "Not a regular file"}));
    if (!lock || Lock(fileName, form, context)) break;
  }
  if (writable) CheckWritable(fileName, form.st);
  if (context.reserveMemory) form.memory = context.reserveMemory(static_cast<std::uint64_t>(form.st.st_size));
  if (!ReadAll(form.file.Fd(), form.bytes, form.st.st_size)) RaiseOpen(fileName, errno);
  return form;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string fa = rtl::ExtractFilePath(a), fb = rtl::ExtractFilePath(b);
  if (fa == fb) return true;
#ifdef _WIN32
  return rtl::win32::SameFile(fa.empty() ? "." : fa, fb.empty() ? "." : fb);
#else
  struct stat sa {
  }, sb{};
  return ::stat(fa.empty() ? "." : fa.c_str(), &sa) == 0 && ::stat(fb.empty() ? "." : fb.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

std::optional<struct stat> LstatOf(const std::string& name) {
  struct stat st {};
#ifdef _WIN32
  if (rtl::win32::LStat(name, st) != 0) return std::nullopt;
#else
  if (::lstat(name.c_str(), &st) != 0) return std::nullopt;
#endif
  return st;
}

// What the backup name is to the form, by the names of the form's file (`st`, as stat
// gives it through links).
enum class BackupName { Other, TheFileItself, AnotherNameOfTheFile };

// `there` is what lstat gives for the backup name, or nothing.
BackupName BackupRelation(const std::string& fileName, const std::string& backupName, const struct stat& st,
                          const std::optional<struct stat>& there) {
  // The mask "*.*" also finds the backups of an earlier run: such a file's backup name is
  // its own name, and keeping it as its own backup would be no backup at all.
  if (backupName == fileName) return BackupName::TheFileItself;
  if (!there || there->st_dev != st.st_dev || there->st_ino != st.st_ino) return BackupName::Other;
  // The backup name is a name of the form's file: the file itself when the form's own name
  // leads there (through a link), else a backup put in place by a run that stopped before
  // the form was.
  const std::string real = rtl::ResolveLinks(fileName);
  if (st.st_nlink == 1 ||
      (rtl::ExtractFileName(real) == rtl::ExtractFileName(backupName) && SameFolder(real, backupName)))
    return BackupName::TheFileItself;
  return BackupName::AnotherNameOfTheFile;
}

// A form with more than one name would be replaced under one of them only, and its other
// names would keep the old content: such a form is refused. Its own backup name is no
// other name (a run that stopped between putting the backup and the form in place).
long OtherNames(const std::string& fileName, const struct stat& st) {
  if (st.st_nlink <= 1 || !S_ISREG(st.st_mode)) return 0;
  long others = st.st_nlink - 1;
  const std::string backupName = BackupFileName(fileName);
  if (BackupRelation(fileName, backupName, st, LstatOf(backupName)) == BackupName::AnotherNameOfTheFile) --others;
  return others;
}

// Removes the staging names of the form's file from its folder. Only for a form whose lock
// is held: a run stages a name of a form only while it holds the form's lock and removes it
// before letting the lock go, so such a name is what a run left that was killed while it
// held the form (found by another run at the same time, too late to be cleared at its start).
int RemoveStagedNamesOf(const std::string& fileName, const struct stat& st) {
  const std::string folder = rtl::ExtractFilePath(fileName);
#ifdef _WIN32
  WIN32_FIND_DATAW data{};
  const std::string base = folder.empty() ? std::string(".\\") : folder;
  HANDLE find = ::FindFirstFileExW(rtl::win32::SystemPath(base + "*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string name = rtl::win32::Utf8(data.cFileName);
    if (!rtl::IsStagingFileName(name) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    struct stat there {};
    if (rtl::win32::LStat(base + name, there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino &&
        rtl::win32::SameFile(base + name, fileName) && ::DeleteFileW(rtl::win32::SystemPath(base + name).c_str()))
      ++removed;
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return removed;
#else
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!rtl::IsStagingFileName(entry->d_name)) continue;
    struct stat there {};
    if (::fstatat(::dirfd(dir), entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == st.st_dev &&
        there.st_ino == st.st_ino && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
#endif
}

// `locked`: the form's lock is held, so names that runs killed while staging it left are
// no other names: they are removed and the form's names counted again.
void CheckLinks(const std::string& fileName, struct stat& st, const TFormLock& file, bool locked) {
  if (OtherNames(fileName, st) == 0) return;
#ifdef _WIN32
  if (locked && RemoveStagedNamesOf(fileName, st) > 0 && rtl::win32::FStat(file.Fd(), st) == 0 &&
#else
  if (locked && RemoveStagedNamesOf(fileName, st) > 0 && ::fstat(file.Fd(), &st) == 0 &&
#endif
      OtherNames(fileName, st) == 0)
    return;
  RaiseCreate(fileName, "It has " + std::to_string(st.st_nlink) + " hard links; converting it would break them");
}

// The backup's name and what stands there now (lstat's answer, or nothing).
struct BackupPlace {
  std::string name;
  std::optional<struct stat> there;
};

// Everything that would stop the backup from being made, checked before anything changes.
BackupPlace CheckBackup(const std::string& fileName, const struct stat& st) {
  const std::string backupName = BackupFileName(fileName);
  const std::optional<struct stat> there = LstatOf(backupName);
  if (BackupRelation(fileName, backupName, st, there) == BackupName::TheFileItself)
    RaiseCreate(backupName, "The backup would be the file itself");
  // The backup name is replaced, never followed: only a read-only file or a folder there
  // stops it.
  if (there) {
    if (S_ISDIR(there->st_mode)) RaiseCreate(backupName, ErrorText(EISDIR));
    if (S_ISREG(there->st_mode) && !(there->st_mode & S_IWUSR)) RaiseCreate(backupName, ErrorText(EACCES));
  }
  return {backupName, there};
}

// Stages the backup and the new form of an opened form.
void Stage(TPreparedConvert& prepared, const std::string& fileName, OpenedForm& form,
           const std::optional<BackupPlace>& backup, std::string_view bytes) {
  if (backup)
    prepared.backup = std::make_unique<rtl::TStagedFile>(
        rtl::TStagedFile::BackupOf(fileName, backup->name, &form.bytes, &form.st, &backup->there));
  const rtl::TStagedFile::TKnownTarget known{form.st, form.isLink};
  prepared.form = std::make_unique<rtl::TStagedFile>(fileName, bytes, std::nullopt, &known);
  prepared.lock = std::move(form.file);
}

// The file's new bytes by the rules, a text form kept a text form; the lines before and
// after for a preview.
TTextFormRewrite RewriteForm(const std::string& bytes, const TCharactersList& rules) {
  switch (FormKindOf(bytes)) {
    case TFormKind::Binary: {
      TTextFormRewrite r;
      r.before = SplitLines(streaming::ResourceToText(bytes));
      r.after = r.before;
      ApplyRules(r.after, rules);
      r.bytes = streaming::TextToResource(JoinLines(r.after));
      return r;
    }
    case TFormKind::Text:
      return RewriteTextForm(bytes, rules);
    case TFormKind::Neither:
      break;
  }
  RaiseNotAFormFile();
}

// The file's new bytes by the rules, without the lines a preview shows.
std::string NewBytes(const std::string& bytes, const TCharactersList& rules) {
  if (FormKindOf(bytes) == TFormKind::Binary)
    return streaming::TextToResource(ApplyRulesToText(streaming::ResourceToText(bytes), rules));
  return RewriteForm(bytes, rules).bytes;
}

}  // namespace

std::string BackupFileName(const std::string& fileName) {
  const std::string dir = rtl::ExtractFilePath(fileName);
  const std::string name = rtl::ExtractFileName(fileName);
  return dir + name.substr(0, name.size() > 3 ? name.size() - 3 : 0) + "~df";
}

TFormLock& TFormLock::operator=(TFormLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

TFormLock::~TFormLock() {
  if (fd_ >= 0) ::close(fd_);
}

void TPreparedConvert::Flush() {
  if (backup) backup->Flush();
  if (form) form->Flush();
}

void TPreparedConvert::Close() {
  if (backup) backup->Close();
  if (form) form->Close();
}

void TPreparedConvert::CommitBackup(rtl::TFolderSync& folders) {
  if (!backup) return;
  backup->Commit();
  folders.Add(backup->Folder());
}

void TPreparedConvert::CommitForm(rtl::TFolderSync& folders) {
  if (!form) return;
#ifdef _WIN32
  // Windows renames over no file that is open, the form's own lock included: the lock goes
  // first. A run that opens the form in between makes the rename fail, which is reported.
  lock = TFormLock();
#endif
  form->Commit();
  folders.Add(form->Folder());
}

void TPreparedConvert::Commit() {
  rtl::TFolderSync folders;
  CommitBackup(folders);
  if (backup) folders.Sync(backup->Target());
  CommitForm(folders);
  if (form) folders.Sync(form->Target());
}

std::unique_ptr<TPreparedConvert> PrepareConvert(const std::string& fileName, const TCharactersList& rules,
                                                 bool backup, bool rewriteUnchanged, TFormKind* kindFound,
                                                 const TPrepareContext& context) {
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = AnyRuleChecked(rules);
  OpenedForm form = OpenForm(fileName, context, context.lock, true);
  prepared->kind = FormKindOf(form.bytes);
  if (kindFound) *kindFound = prepared->kind;
  CheckLinks(fileName, form.st, form.file, context.lock);
  std::optional<BackupPlace> place;
  if (backup) place = CheckBackup(fileName, form.st);
  const std::string converted = NewBytes(form.bytes, rules);
  prepared->changed = converted != form.bytes;
  if (!prepared->changed && !rewriteUnchanged) return prepared;
  Stage(*prepared, fileName, form, place, converted);
  return prepared;
}

bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup) {
  const std::unique_ptr<TPreparedConvert> prepared = PrepareConvert(fileName, rules, backup);
  prepared->Flush();
  prepared->Commit();
  return prepared->result;
}

namespace {

// The file's bytes in the target kind, or nothing when they are of that kind already.
std::optional<std::string> InKind(const std::string& bytes, TFormKind target) {
  const TFormKind kind = FormKindOf(bytes);
  if (kind == TFormKind::Neither) RaiseNotAFormFile();
  if (kind == target) return std::nullopt;
  return target == TFormKind::Text ? streaming::ResourceToText(bytes) : streaming::TextToResource(bytes);
}

}  // namespace

std::unique_ptr<TPreparedConvert> PrepareKindChange(const std::string& fileName, TFormKind target,
                                                    bool backup, const TPrepareContext& context) {
  OpenedForm form = OpenForm(fileName, context, context.lock, false);
  std::optional<std::string> changed = InKind(form.bytes, target);
  if (!changed) return nullptr;
  CheckWritable(fileName, form.st);
  CheckLinks(fileName, form.st, form.file, context.lock);
  std::optional<BackupPlace> place;
  if (backup) place = CheckBackup(fileName, form.st);
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = true;
  prepared->changed = true;
  prepared->kind = FormKindOf(form.bytes);
  Stage(*prepared, fileName, form, place, *changed);
  return prepared;
}

bool PreviewKindChange(const std::string& fileName, TFormKind target, bool backup) {
  OpenedForm form = OpenForm(fileName, {}, false, false);
  if (!InKind(form.bytes, target)) return false;
  CheckWritable(fileName, form.st);
  CheckLinks(fileName, form.st, form.file, false);
  if (backup) CheckBackup(fileName, form.st);
  return true;
}

FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup,
                            TFormKind* kindFound) {
  OpenedForm form = OpenForm(fileName, {}, false, true);
  const std::string& bytes = form.bytes;
  if (kindFound) *kindFound = FormKindOf(bytes);
  CheckLinks(fileName, form.st, form.file, false);
  if (backup) CheckBackup(fileName, form.st);
  TTextFormRewrite rewrite = RewriteForm(bytes, rules);
  FormPreview preview;
  preview.before = std::move(rewrite.before);
  preview.after = std::move(rewrite.after);
  preview.changed = rewrite.bytes != bytes;
  return preview;
}

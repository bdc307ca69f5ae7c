#include "app/FormFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "app/ConvertEngine.h"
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

std::string ReadForm(const std::string& fileName) {
  // A pipe or a device that the mask matches ("*.*") would block the run or never end;
  // a folder is left to the read, which refuses it with its own reason.
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    throw rtl::EFOpenError(rtl::Format("Cannot open file \"%s\". %s", {fileName, "Not a regular file"}));
  std::string bytes;
  if (!rtl::ReadFileBytes(fileName, bytes)) RaiseOpen(fileName, errno);
  return bytes;
}

// Renaming a new file over an old one would get around a read-only file, which the
// system the forms come from refuses to overwrite; the owner's write bit decides, so the
// answer is the same for every user, root included.
// Gives the file as stat sees it (all zero for a name that is no file, which the read
// then refuses with its own reason).
struct stat CheckWritable(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return {};
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) RaiseCreate(fileName, ErrorText(EACCES));
  return st;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string fa = rtl::ExtractFilePath(a), fb = rtl::ExtractFilePath(b);
  if (fa == fb) return true;
  struct stat sa {
  }, sb{};
  return ::stat(fa.empty() ? "." : fa.c_str(), &sa) == 0 && ::stat(fb.empty() ? "." : fb.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<struct stat> LstatOf(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return std::nullopt;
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
void CheckLinks(const std::string& fileName, const struct stat& st) {
  if (st.st_nlink <= 1 || !S_ISREG(st.st_mode)) return;
  nlink_t others = st.st_nlink - 1;
  const std::string backupName = BackupFileName(fileName);
  if (BackupRelation(fileName, backupName, st, LstatOf(backupName)) == BackupName::AnotherNameOfTheFile) --others;
  if (others > 0)
    RaiseCreate(fileName, "It has " + std::to_string(st.st_nlink) + " hard links; converting it would break them");
}

// Everything that would stop the backup from being made, checked before anything changes.
std::string CheckBackup(const std::string& fileName, const struct stat& st) {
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
  return backupName;
}

// A file's old bytes kept under its backup name, on disk, before anything else changes.
void MakeBackup(const std::string& fileName, const std::string& bytes) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) RaiseOpen(fileName, errno);
  rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(fileName, CheckBackup(fileName, st), &bytes);
  kept.Flush();
  kept.Commit();
  rtl::TFolderSync folder;
  folder.Add(kept.Folder());
  folder.Sync(kept.Target());
}

void PutInPlace(rtl::TStagedFile& staged) {
  staged.Flush();
  staged.Commit();
  rtl::TFolderSync folder;
  folder.Add(staged.Folder());
  folder.Sync(staged.Target());
}

std::vector<std::string> TextLinesOf(const std::string& bytes) {
  return SplitLines(streaming::ResourceToText(bytes));
}

}  // namespace

std::string BackupFileName(const std::string& fileName) {
  const std::string dir = rtl::ExtractFilePath(fileName);
  const std::string name = rtl::ExtractFileName(fileName);
  return dir + name.substr(0, name.size() > 3 ? name.size() - 3 : 0) + "~df";
}

std::vector<std::string> LoadFormFile(const std::string& fileName, bool backup) {
  // Reading first: a name that is no readable file fails before any backup is made.
  const std::string bytes = ReadForm(fileName);
  if (backup) MakeBackup(fileName, bytes);
  return TextLinesOf(bytes);
}

void SaveFormFile(const std::vector<std::string>& lines, const std::string& fileName) {
  const std::string bytes = streaming::TextToResource(JoinLines(lines));
  CheckLinks(fileName, CheckWritable(fileName));
  rtl::TStagedFile form(fileName, bytes);
  PutInPlace(form);
}

void TPreparedConvert::Flush() {
  if (backup) backup->Flush();
  form->Flush();
}

void TPreparedConvert::CommitBackup(rtl::TFolderSync& folders) {
  if (!backup) return;
  backup->Commit();
  folders.Add(backup->Folder());
}

void TPreparedConvert::CommitForm(rtl::TFolderSync& folders) {
  form->Commit();
  folders.Add(form->Folder());
}

void TPreparedConvert::Commit() {
  rtl::TFolderSync folders;
  CommitBackup(folders);
  if (backup) folders.Sync(backup->Target());
  CommitForm(folders);
  folders.Sync(form->Target());
}

std::unique_ptr<TPreparedConvert> PrepareConvert(const std::string& fileName, const TCharactersList& rules,
                                                 bool backup) {
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = AnyRuleChecked(rules);
  const struct stat st = CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  CheckLinks(fileName, st);
  const std::string backupName = backup ? CheckBackup(fileName, st) : std::string();
  std::vector<std::string> lines = TextLinesOf(bytes);
  ApplyRules(lines, rules);
  const std::string converted = streaming::TextToResource(JoinLines(lines));
  if (backup)
    prepared->backup = std::make_unique<rtl::TStagedFile>(rtl::TStagedFile::BackupOf(fileName, backupName, &bytes));
  prepared->form = std::make_unique<rtl::TStagedFile>(fileName, converted);
  return prepared;
}

bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup) {
  const std::unique_ptr<TPreparedConvert> prepared = PrepareConvert(fileName, rules, backup);
  prepared->Flush();
  prepared->Commit();
  return prepared->result;
}

FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup) {
  const struct stat st = CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  CheckLinks(fileName, st);
  if (backup) CheckBackup(fileName, st);
  FormPreview preview;
  preview.before = TextLinesOf(bytes);
  preview.after = preview.before;
  ApplyRules(preview.after, rules);
  preview.changed = streaming::TextToResource(JoinLines(preview.after)) != bytes;
  return preview;
}

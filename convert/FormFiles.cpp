#include "convert/FormFiles.h"

#include <sys/stat.h>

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

}  // namespace

std::string BackupFileName(const std::string& fileName) {
  const std::string dir = rtl::ExtractFilePath(fileName);
  const std::string name = rtl::ExtractFileName(fileName);
  return dir + name.substr(0, name.size() > 3 ? name.size() - 3 : 0) + "~df";
}

void TPreparedConvert::Flush() {
  if (backup) backup->Flush();
  if (form) form->Flush();
}

void TPreparedConvert::CommitBackup(rtl::TFolderSync& folders) {
  if (!backup) return;
  backup->Commit();
  folders.Add(backup->Folder());
}

void TPreparedConvert::CommitForm(rtl::TFolderSync& folders) {
  if (!form) return;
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
                                                 bool backup, bool rewriteUnchanged, TFormKind* kindFound) {
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = AnyRuleChecked(rules);
  const struct stat st = CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  prepared->kind = FormKindOf(bytes);
  if (kindFound) *kindFound = prepared->kind;
  CheckLinks(fileName, st);
  const std::string backupName = backup ? CheckBackup(fileName, st) : std::string();
  const std::string converted = RewriteForm(bytes, rules).bytes;
  prepared->changed = converted != bytes;
  if (!prepared->changed && !rewriteUnchanged) return prepared;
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
                                                    bool backup) {
  const std::string bytes = ReadForm(fileName);
  std::optional<std::string> changed = InKind(bytes, target);
  if (!changed) return nullptr;
  const struct stat st = CheckWritable(fileName);
  CheckLinks(fileName, st);
  const std::string backupName = backup ? CheckBackup(fileName, st) : std::string();
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = true;
  prepared->changed = true;
  prepared->kind = FormKindOf(bytes);
  if (backup)
    prepared->backup = std::make_unique<rtl::TStagedFile>(rtl::TStagedFile::BackupOf(fileName, backupName, &bytes));
  prepared->form = std::make_unique<rtl::TStagedFile>(fileName, *changed);
  return prepared;
}

bool PreviewKindChange(const std::string& fileName, TFormKind target, bool backup) {
  const std::string bytes = ReadForm(fileName);
  if (!InKind(bytes, target)) return false;
  const struct stat st = CheckWritable(fileName);
  CheckLinks(fileName, st);
  if (backup) CheckBackup(fileName, st);
  return true;
}

FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup,
                            TFormKind* kindFound) {
  const struct stat st = CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  if (kindFound) *kindFound = FormKindOf(bytes);
  CheckLinks(fileName, st);
  if (backup) CheckBackup(fileName, st);
  TTextFormRewrite rewrite = RewriteForm(bytes, rules);
  FormPreview preview;
  preview.before = std::move(rewrite.before);
  preview.after = std::move(rewrite.after);
  preview.changed = rewrite.bytes != bytes;
  return preview;
}

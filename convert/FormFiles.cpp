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
void CheckWritable(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
    RaiseCreate(fileName, ErrorText(EACCES));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Everything that would stop the backup from being made, checked before anything changes.
std::string CheckBackup(const std::string& fileName) {
  const std::string backupName = BackupFileName(fileName);
  // The mask "*.*" also finds the backups of an earlier run: such a file's backup name is
  // its own name, and copying it onto itself would be no backup at all.
  if (backupName == fileName || SameFile(fileName, backupName))
    RaiseCreate(backupName, "The backup would be the file itself");
  CheckWritable(backupName);
  return backupName;
}

mode_t ModeOf(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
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

void TPreparedConvert::Commit() {
  if (backup) backup->Commit();
  if (form) form->Commit();
}

std::unique_ptr<TPreparedConvert> PrepareConvert(const std::string& fileName, const TCharactersList& rules,
                                                 bool backup, bool rewriteUnchanged, TFormKind* kindFound) {
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = AnyRuleChecked(rules);
  CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  prepared->kind = FormKindOf(bytes);
  if (kindFound) *kindFound = prepared->kind;
  const std::string backupName = backup ? CheckBackup(fileName) : std::string();
  const std::string converted = RewriteForm(bytes, rules).bytes;
  prepared->changed = converted != bytes;
  if (!prepared->changed && !rewriteUnchanged) return prepared;
  if (backup) prepared->backup = std::make_unique<TStagedFile>(backupName, bytes, ModeOf(fileName));
  prepared->form = std::make_unique<TStagedFile>(fileName, converted);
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
  CheckWritable(fileName);
  const std::string backupName = backup ? CheckBackup(fileName) : std::string();
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = true;
  if (backup) prepared->backup = std::make_unique<TStagedFile>(backupName, bytes, ModeOf(fileName));
  prepared->form = std::make_unique<TStagedFile>(fileName, *changed);
  return prepared;
}

bool PreviewKindChange(const std::string& fileName, TFormKind target, bool backup) {
  const std::string bytes = ReadForm(fileName);
  if (!InKind(bytes, target)) return false;
  CheckWritable(fileName);
  if (backup) CheckBackup(fileName);
  return true;
}

FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup,
                            TFormKind* kindFound) {
  CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  if (kindFound) *kindFound = FormKindOf(bytes);
  if (backup) CheckBackup(fileName);
  TTextFormRewrite rewrite = RewriteForm(bytes, rules);
  FormPreview preview;
  preview.before = std::move(rewrite.before);
  preview.after = std::move(rewrite.after);
  preview.changed = rewrite.bytes != bytes;
  return preview;
}

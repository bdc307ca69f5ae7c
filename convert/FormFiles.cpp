#include "convert/FormFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "convert/ConvertEngine.h"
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

std::vector<std::string> TextLinesOf(const std::string& bytes) {
  return SplitLines(streaming::ResourceToText(bytes));
}

}  // namespace

std::string BackupFileName(const std::string& fileName) {
  const std::string dir = rtl::ExtractFilePath(fileName);
  const std::string name = rtl::ExtractFileName(fileName);
  return dir + name.substr(0, name.size() > 3 ? name.size() - 3 : 0) + "~df";
}

FormFileKind KindOfFormBytes(std::string_view bytes) {
  static constexpr std::string_view kResourceStart("\xFF\x0A\x00", 3);
  return bytes.substr(0, 3) == kResourceStart ? FormFileKind::Binary : FormFileKind::Unknown;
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
                                                 bool backup, bool rewriteUnchanged, FormFileKind* kindFound) {
  auto prepared = std::make_unique<TPreparedConvert>();
  prepared->result = AnyRuleChecked(rules);
  CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  prepared->kind = KindOfFormBytes(bytes);
  if (kindFound) *kindFound = prepared->kind;
  const std::string backupName = backup ? CheckBackup(fileName) : std::string();
  std::vector<std::string> lines = TextLinesOf(bytes);
  ApplyRules(lines, rules);
  const std::string converted = streaming::TextToResource(JoinLines(lines));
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

FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup,
                            FormFileKind* kindFound) {
  CheckWritable(fileName);
  const std::string bytes = ReadForm(fileName);
  if (kindFound) *kindFound = KindOfFormBytes(bytes);
  if (backup) CheckBackup(fileName);
  FormPreview preview;
  preview.before = TextLinesOf(bytes);
  preview.after = preview.before;
  ApplyRules(preview.after, rules);
  preview.changed = streaming::TextToResource(JoinLines(preview.after)) != bytes;
  return preview;
}

#pragma once
// The rewriting of one form file: read it (after the backup, when asked), turn it into
// its text form, apply the rules, turn it back and write it over the file. The kind is
// told by the content: a binary form goes through its text and back, a text form is
// rewritten as a text form (TextForms.h), anything else fails.
//
// Nothing is changed unless it can be done whole: a file the user may not write fails
// before anything happens; the new form is written to a staging file in the same folder
// and renamed into place, so a crash, a full disk or a kill never leaves half a form or
// half a backup; a symbolic link is followed and its target rewritten. The backup is a
// second name of the old file (a copy where no link can be made), staged beside the form's
// name and renamed over the backup name, which is never followed: a link standing there is
// replaced by the backup. It is on disk before the form is replaced. A backup that cannot be
// made, or that would be the file itself, fails the file before it is touched. A form with
// several names (hard links) is refused: replacing it would break the link.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/CharLo.h"
#include "convert/TextForms.h"
#include "platform/rtl/StagedFile.h"

// The directory part + the file-name part without its last three characters + "~df":
// "Main.dfm" gives "Main.~df"; a name of three characters or fewer gives "~df".
std::string BackupFileName(const std::string& fileName);

// The whole rewrite. True when at least one rule is ticked; raises on any failure.
bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup);


// An open form file holding its lock: another run (another process) that wants to rewrite
// the same form waits until this one has put its new form in place or given up, so two
// runs over one tree never both take the old bytes for their backups. An advisory lock on
// the file itself (flock), released when the file is closed.
class TFormLock {
 public:
  TFormLock() = default;
  explicit TFormLock(int fd) : fd_(fd) {}
  TFormLock(TFormLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  TFormLock& operator=(TFormLock&& other) noexcept;
  TFormLock(const TFormLock&) = delete;
  TFormLock& operator=(const TFormLock&) = delete;
  ~TFormLock();
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// What a batch tells each form's preparation.
struct TPrepareContext {
  // Take the form's lock (off in a dry run, which writes nothing).
  bool lock = true;
  // Before waiting for another run's lock: a batch puts its own prepared forms in place
  // first, so a run that waits holds no locks and two runs can never wait for each other.
  std::function<void()> beforeWaiting;
  // Told the file's name when its lock is held by another run and the preparation waits.
  std::function<void(const std::string& fileName)> waiting;
  // Once the file's size is known and before its bytes are read: may wait until the
  // batch's memory has room for a form of that size; what it gives is held until the
  // preparation ends.
  std::function<std::shared_ptr<void>(std::uint64_t size)> reserveMemory;
};


// A rewrite that has been worked out and written beside the file (new form, and backup
// when asked), but not yet put in place. The backup goes in place first, then the form;
// a file that fails before that is left as it was, and so is its old backup.
// A form whose new bytes equal its old ones is left alone when `rewriteUnchanged` is off:
// nothing is staged (no form, no backup), so its time stamp and its old backup stay.
struct TPreparedConvert {
  TFormLock lock;        // held until the form is in place and its staging files are gone
  bool result = false;   // a rule was ticked
  bool changed = false;  // the new bytes differ from the old ones
  TFormKind kind = TFormKind::Neither;
  std::unique_ptr<rtl::TStagedFile> backup;
  std::unique_ptr<rtl::TStagedFile> form;  // null when the form is left alone
  void Flush();
  // Closes the staged files without waiting for the disk (the batch flushes their file
  // systems at once).
  void Close();
  // The backup in place and its folder flushed, then the form in place and its folder flushed.
  void Commit();
  // The two halves of Commit, for a run that puts many backups in place, flushes their
  // folders once (`folders` collects them), and only then the forms.
  void CommitBackup(rtl::TFolderSync& folders);
  void CommitForm(rtl::TFolderSync& folders);
};
// Everything of ConvertFormFile up to the writes that replace files; raises on failure.
// `kindFound`, when given, gets the file's kind as soon as it is known, also when the file
// fails later.
std::unique_ptr<TPreparedConvert> PrepareConvert(const std::string& fileName, const TCharactersList& rules,
                                                 bool backup, bool rewriteUnchanged = true,
                                                 TFormKind* kindFound = nullptr,
                                                 const TPrepareContext& context = {});

// A change of the file's kind in place: a binary form to its text in the designer's layout
// (CR LF), a text form to a binary form. Null when the file is of the target kind already:
// nothing is checked or written then. Raises like PrepareConvert, and for a file that is no
// form of either kind.
std::unique_ptr<TPreparedConvert> PrepareKindChange(const std::string& fileName, TFormKind target,
                                                    bool backup, const TPrepareContext& context = {});
// Whether PrepareKindChange would change the file; writes nothing, fails where it would.
bool PreviewKindChange(const std::string& fileName, TFormKind target, bool backup);

// What the rules would make of a file, without writing anything. It fails where the
// rewrite would, the backup's checks included when `backup` is set.
struct FormPreview {
  std::vector<std::string> before;  // text lines as read
  std::vector<std::string> after;   // text lines after the rules
  bool changed = false;             // the file's bytes would change
  // A text form's bytes before and after, line breaks and mark included (empty for a
  // binary form): a diff of these applies to the file.
  std::string beforeText, afterText;
};
FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup,
                            TFormKind* kindFound = nullptr);

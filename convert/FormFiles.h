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
#include "convert/FormRules.h"
#include "convert/TextForms.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/StagedFile.h"

// The backup's name beside the form. A name ending in ".dfm" (any letter case), or without
// an extension: the directory part + the file-name part without its last three characters +
// "~df" ("Main.dfm" gives "Main.~df"; a name of three characters or fewer gives "~df"); so
// does an extension that starts with "~" ("Main.~df" is its own backup, which is refused).
// Any other extension: "~" and the extension without its last character in its place
// ("Main.lfm" gives "Main.~lf", "Main.txt" "Main.~tx"), so that the backups of Main.dfm and
// Main.lfm never meet.
std::string BackupFileName(const std::string& fileName);

// For each form of a run, why its backup would meet another's (two forms, one backup name;
// or a backup name that is another form of the run: Main.DFM beside Main.dfm, Main.lfm
// beside Main.lfx), or an empty text. Names are compared as folder entries (the folder's
// real path). A run with backups refuses those forms before it writes anything.
std::vector<std::string> BackupNameClashes(const std::vector<std::string>& files);

// A form as the run knows it: its folder, opened once and shared by the forms in it, its name
// there, and the one stat of that name (links not followed) that the listing made.
struct TFormEntry {
  std::string path;           // folder path + name, as the messages show it
  rtl::TSharedFolder folder;  // null: the folder could not be opened (`error` says why)
  std::string name;
  rtl::TFileInfo info;    // the name itself
  rtl::TFileInfo target;  // for a link, what it leads to (Missing when it dangles)
  int error = 0;          // why the folder could not be opened or the name stat'ed
  const rtl::TFileInfo& Followed() const { return info.type == rtl::TFileType::Link ? target : info; }
};

// How many folders a list of forms keeps open: a quarter of the process's limit of open
// files (the rest is the batch's); further folders are kept by their paths.
std::size_t FolderHandleBudget();

// Entries for forms named by paths: each folder opened once, each name stat'ed once.
std::vector<TFormEntry> EntriesOf(const std::vector<std::string>& paths);

// The whole rewrite. True when at least one rule is ticked; raises on any failure.
bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup);

// What a run does to each form: apply the rules, or change its kind in place (a form already
// of the target kind is left alone).
enum class TFormAction { ApplyRules, ToText, ToBinary };

// What is done to one form, the same for a real run, a dry run and a check.
struct TFormJob {
  TFormAction action = TFormAction::ApplyRules;
  const TCharactersList* rules = nullptr;  // for ApplyRules
  bool backup = true;
  // Off (a dry run, a check): every step and check runs, nothing is staged or locked.
  bool write = true;
  // The window rewrites every form; the command line leaves a form whose bytes would not
  // change alone (no write, no backup, and a read-only form is no failure then).
  bool rewriteUnchanged = true;
  bool keepLines = false;  // keep the text lines before and after (a preview)
  // A dry run that reports only which forms would change: a form that a rule changes for
  // certain (FormScan.h) is told changed without its new bytes (they stay empty).
  bool changedIsEnough = false;
  // Say what the rules change (TRuleChange: rule, object, property, line), for a check's
  // diagnostics and the reports. Where nothing is written, a form a rule changes for certain
  // then needs its text but not its new bytes (they stay empty).
  bool describeChanges = false;
  rtl::TStageOptions stage;
};

// What the rules would make of a form, for a dry run's report.
struct FormPreview {
  std::vector<std::string> before;  // text lines as read
  std::vector<std::string> after;   // text lines after the rules
  bool changed = false;             // the file's bytes would change
  // A text form's bytes before and after, line breaks and mark included (empty for a
  // binary form): a diff of these applies to the file.
  std::string beforeText, afterText;
};

// The transform of one form's bytes: no input or output, a function of the bytes and the job.
struct TFormTransform {
  TFormKind kind = TFormKind::Neither;
  bool leftAlone = false;  // a kind change of a form of the target kind already
  bool changed = false;    // the new bytes differ from the old ones
  // No ticked rule touches the form, as told from its bytes (FormScan.h): its bytes stay the
  // old ones and are not copied into `bytes`.
  bool untouched = false;
  std::string bytes;                       // the new bytes (empty when left alone or untouched)
  std::vector<std::string> before, after;  // with keepLines
  std::vector<TRuleChange> changes;        // with describeChanges; lines 0 for a binary form
};
// `fileName` tells the form's designer (its encoding and text layout; FormEncoding.h). Raises
// the codec's or the rewrite's error, and for bytes that are no form.
TFormTransform TransformForm(std::string_view bytes, const TFormJob& job, const std::string& fileName = {});

// An open form file holding its lock: another run (another process) that wants to rewrite
// the same form waits until this one has put its new form in place or given up, so two
// runs over one tree never both take the old bytes for their backups. An advisory lock on
// the file itself (the runtime layer's Lock), released when the file is closed; on Windows,
// where no rename replaces an open file, just before the new form is renamed in.
using TFormLock = rtl::TFile;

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
  // How long to wait for another run's lock, in milliseconds; negative: for ever. A form
  // whose lock is held longer fails.
  std::int64_t lockWaitMs = -1;
  // For tests: told the form's path after it is opened, locked and checked, just before its
  // bytes are read.
  std::function<void(const std::string& fileName)> beforeRead;
};

// A form worked out and, in a real run, written beside its file (new form, and backup when
// asked), but not yet put in place. The backup goes in place first, then the form; a file
// that fails before that is left as it was, and so is its old backup.
// A form whose new bytes equal its old ones is left alone when `rewriteUnchanged` is off:
// nothing is staged (no form, no backup), so its time stamp and its old backup stay.
struct TPreparedForm {
  TFormLock lock;          // held until the form is in place and its staging files are gone
  bool result = false;     // a rule was ticked (a kind change: the kind was changed)
  bool changed = false;    // the new bytes differ from the old ones
  bool leftAlone = false;  // a kind change of a form of the target kind already
  TFormKind kind = TFormKind::Neither;
  std::vector<std::string> before, after;  // with keepLines
  std::string beforeText, afterText;       // with keepLines, a changed text form's bytes
  std::vector<TRuleChange> changes;        // with describeChanges
  std::unique_ptr<rtl::TStagedFile> backup;
  std::unique_ptr<rtl::TStagedFile> form;  // null when nothing is written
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
using TPreparedConvert = TPreparedForm;

// The one pipeline of a form, in every mode:
//  1. the form is reached by its open folder and name; a link is resolved once, its target's
//     folder opened, and only those handles are used from then on;
//  2. opened without following links, stat'ed through the handle (owner, mode, links), locked
//     (real runs), the name checked to still be that file, and read once;
//  3. classified once and transformed (TransformForm: bytes in, bytes out);
//  4. checked as a write would need (writable, no other names, the backup's place), where it
//     would be written: a form that stays as it is needs none of them;
//  5. in a real run, staged: the backup a second name of the open file, the new form beside
//     the file in the folder it was read from, with the owner and mode of the file read.
// Raises on failure. `kindFound`, when given, gets the form's kind as soon as it is known,
// also when the form fails later.
std::unique_ptr<TPreparedForm> PrepareForm(const TFormEntry& entry, const TFormJob& job,
                                           const TPrepareContext& context = {},
                                           TFormKind* kindFound = nullptr);

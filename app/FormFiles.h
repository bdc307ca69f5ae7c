#pragma once
// The rewriting of one form file: read it (after the backup, when asked), turn it into
// its text form, apply the rules, turn it back and write it over the file.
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

#include <memory>
#include <string>
#include <vector>

#include "app/CharLo.h"
#include "platform/rtl/StagedFile.h"

// The directory part + the file-name part without its last three characters + "~df":
// "Main.dfm" gives "Main.~df"; a name of three characters or fewer gives "~df".
std::string BackupFileName(const std::string& fileName);

// Makes the backup when asked, then gives the form text of the file as lines.
std::vector<std::string> LoadFormFile(const std::string& fileName, bool backup);
// Converts the lines back to a form file and writes it over the file; the file keeps
// its old content when any step fails.
void SaveFormFile(const std::vector<std::string>& lines, const std::string& fileName);
// The whole rewrite. True when at least one rule is ticked; raises on any failure.
bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup);

// A rewrite that has been worked out and written beside the file (new form, and backup
// when asked), but not yet put in place. The backup goes in place first, then the form;
// a file that fails before that is left as it was, and so is its old backup.
struct TPreparedConvert {
  bool result = false;  // a rule was ticked
  std::unique_ptr<rtl::TStagedFile> backup;
  std::unique_ptr<rtl::TStagedFile> form;
  void Flush();
  // The backup in place and its folder flushed, then the form in place and its folder flushed.
  void Commit();
  // The two halves of Commit, for a run that puts many backups in place, flushes their
  // folders once (`folders` collects them), and only then the forms.
  void CommitBackup(rtl::TFolderSync& folders);
  void CommitForm(rtl::TFolderSync& folders);
};
// Everything of ConvertFormFile up to the writes that replace files; raises on failure.
std::unique_ptr<TPreparedConvert> PrepareConvert(const std::string& fileName, const TCharactersList& rules,
                                                 bool backup);

// What the rules would make of a file, without writing anything. It fails where the
// rewrite would, the backup's checks included when `backup` is set.
struct FormPreview {
  std::vector<std::string> before;  // text lines as read
  std::vector<std::string> after;   // text lines after the rules
  bool changed = false;             // the file's bytes would change
};
FormPreview PreviewFormFile(const std::string& fileName, const TCharactersList& rules, bool backup);

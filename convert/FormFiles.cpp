#include "convert/FormFiles.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "convert/ConvertEngine.h"
#include "convert/FormScan.h"
#include "convert/TextForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"

namespace {

using rtl::ErrorText;
using rtl::TFileInfo;
using rtl::TFileType;

[[noreturn]] void RaiseOpen(const std::string& fileName, const std::string& reason) {
  throw rtl::EFOpenError::Of(fileName, reason);
}
[[noreturn]] void RaiseOpen(const std::string& fileName, int error) {
  RaiseOpen(fileName, ErrorText(error));
}

[[noreturn]] void RaiseCreate(const std::string& fileName, const std::string& reason) {
  throw rtl::EFCreateError::Of(fileName, reason);
}

// Where the form's bytes are: the folder and the name the file was opened by, after a link
// was resolved (once).
struct FormPlace {
  rtl::TSharedFolder folder;
  std::string name;
  bool viaLink = false;
};

// A form file opened once: what the handle's stat says of it, its bytes, and the open file,
// which holds the form's lock when one was asked for.
struct OpenedForm {
  FormPlace place;
  rtl::TFile file;
  TFileInfo info;
  bool locked = false;
  std::shared_ptr<void> memory;  // the batch's memory reserved for it
  std::string bytes;
};

// Follows the link `name` in `folder` one step: its target's folder is opened (relative to
// the link's folder for a relative target) and the place becomes that folder and name.
int FollowLink(FormPlace& place) {
  std::string target;
  if (const int error = rtl::fs::ReadLinkAt(*place.folder, place.name, target)) return error;
  if (target.empty()) return ENOENT;
  const std::string dir = rtl::ExtractFilePath(target);
  std::string name = rtl::ExtractFileName(target);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  if (!dir.empty()) {
    auto folder = std::make_shared<rtl::TFolder>();
    const int error = rtl::IsAbsolute(target) ? rtl::fs::OpenFolder(dir, *folder)
                                              : rtl::fs::OpenFolderAt(*place.folder, dir, *folder, true);
    if (error) return error;
    // Messages and relative names keep the path that leads there.
    if (!rtl::IsAbsolute(target)) *folder = rtl::TFolder(folder->Release(), place.folder->Path() + dir);
    place.folder = std::move(folder);
  }
  place.name = std::move(name);
  place.viaLink = true;
  return 0;
}

// Opens the form without following a link; a link is followed by its target's folder, so
// every later step uses the folder handle it leads to and never the name again.
int OpenPlace(FormPlace& place, rtl::TFile& file) {
  for (int depth = 0; depth < 40; ++depth) {
    const int error = rtl::fs::OpenForReadingAt(*place.folder, place.name, file);
    if (error != ELOOP) return error;
    // ELOOP: a link (or a chain too long, which the next steps tell).
    TFileInfo info;
    if (rtl::fs::StatAt(*place.folder, place.name, info, false) != 0 || info.type != TFileType::Link)
      return ELOOP;
    if (const int followed = FollowLink(place)) return followed;
  }
  return ELOOP;
}

rtl::TSharedFolder FolderOf(const TFormEntry& entry) {
  if (entry.folder) return entry.folder;
  if (entry.error) RaiseOpen(entry.path, entry.error);
  auto folder = std::make_shared<rtl::TFolder>();
  if (const int error = rtl::fs::OpenFolder(rtl::ExtractFilePath(entry.path), *folder))
    RaiseOpen(entry.path, error);
  return folder;
}

// Milliseconds as seconds: "2", "0.25".
std::string SecondsText(std::int64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const std::int64_t part = ms % 1000) {
    std::string digits = std::to_string(1000 + part).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// Takes the lock of the open form; false when, meanwhile, another file has been put at its
// name (the lock then holds the old one, which no longer is the form).
bool Lock(const std::string& fileName, OpenedForm& form, const TPrepareContext& context) {
  int error = rtl::fs::Lock(form.file, 0);
  if (error == EWOULDBLOCK) {
    if (context.beforeWaiting) context.beforeWaiting();
    if (context.waiting) context.waiting(fileName);
    error = rtl::fs::Lock(form.file, context.lockWaitMs);
    if (error == EWOULDBLOCK)
      RaiseOpen(fileName,
                "Another run held its lock for longer than " + SecondsText(context.lockWaitMs) + " seconds");
    if (error) RaiseOpen(fileName, error);
    // The run that held it may have changed the file's names meanwhile (a backup linked
    // to it before that run stopped): what is known of it is taken again.
    if (const int stat = rtl::fs::Info(form.file, form.info)) RaiseOpen(fileName, stat);
  } else if (error && error != ENOLCK) {
    RaiseOpen(fileName, error);
  }
  // A file system without locks has nothing to wait for.
  form.locked = error == 0;
  // Between the open and the lock another run may have put its new form at the name.
  TFileInfo now;
  return rtl::fs::StatAt(*form.place.folder, form.place.name, now, false) == 0 && now.SameFile(form.info);
}

// Renaming a new file over an old one would get around a read-only file, which the
// system the forms come from refuses to overwrite; the owner's write bit decides, so the
// answer is the same for every user, root included.
void CheckWritable(const std::string& fileName, const TFileInfo& info) {
  if (info.IsRegular() && !info.OwnerMayWrite()) RaiseCreate(fileName, ErrorText(EACCES));
}

// Opens the form, takes its lock when asked, checks it, then reads it.
OpenedForm OpenForm(const TFormEntry& entry, const TPrepareContext& context, bool lock, bool writing) {
  OpenedForm form;
  const std::string& fileName = entry.path;
  for (int attempt = 0;; ++attempt) {
    form.place = FormPlace{FolderOf(entry), entry.name, false};
    const int error = OpenPlace(form.place, form.file);
    if (error) {
      TFileInfo there;
      // A read-only form says so, also when it cannot be read either.
      if (writing && form.place.folder &&
          rtl::fs::StatAt(*form.place.folder, form.place.name, there, false) == 0)
        CheckWritable(fileName, there);
      RaiseOpen(fileName, error);
    }
    if (const int stat = rtl::fs::Info(form.file, form.info)) RaiseOpen(fileName, stat);
    if (form.info.IsFolder()) RaiseOpen(fileName, EISDIR);
    if (!form.info.IsRegular()) RaiseOpen(fileName, "Not a regular file");
    if (!lock || Lock(fileName, form, context)) break;
    // Another run replaced the form meanwhile; a name that keeps changing is given up.
    if (attempt == 100) RaiseOpen(fileName, "It was replaced while it was opened");
  }
  if (context.reserveMemory) form.memory = context.reserveMemory(form.info.size);
  if (context.beforeRead) context.beforeRead(fileName);
  if (const int error = rtl::fs::ReadAll(form.file, form.bytes, form.info.size)) RaiseOpen(fileName, error);
  return form;
}

// Whether two open folders are one.
bool SameFolder(const rtl::TFolder& a, const rtl::TFolder& b) {
  if (&a == &b) return true;
  TFileInfo ia, ib;
  return rtl::fs::Info(a, ia) == 0 && rtl::fs::Info(b, ib) == 0 && ia.SameFile(ib);
}

// What the backup name is to the form, by the names of the form's file.
enum class BackupName { Other, TheFileItself, AnotherNameOfTheFile };

// `there` is what stands at the backup name (not followed).
BackupName BackupRelation(const TFormEntry& entry, const OpenedForm& form, const std::string& backupName,
                          const TFileInfo& there) {
  // The mask "*.*" also finds the backups of an earlier run: such a file's backup name is
  // its own name, and keeping it as its own backup would be no backup at all.
  if (backupName == entry.name) return BackupName::TheFileItself;
  if (!there.SameFile(form.info)) return BackupName::Other;
  // The backup name is a name of the form's file: the file itself when the form's own name
  // leads there (through a link), else a backup put in place by a run that stopped before
  // the form was.
  const rtl::TSharedFolder named = FolderOf(entry);
  if (form.info.links == 1 || (form.place.name == backupName && SameFolder(*form.place.folder, *named)))
    return BackupName::TheFileItself;
  return BackupName::AnotherNameOfTheFile;
}

TFileInfo AtBackup(const TFormEntry& entry, const std::string& backupName) {
  TFileInfo there;
  rtl::fs::StatAt(*FolderOf(entry), backupName, there, false);
  return there;
}

// A form with more than one name would be replaced under one of them only, and its other
// names would keep the old content: such a form is refused. Its own backup name is no
// other name (a run that stopped between putting the backup and the form in place).
std::uint64_t OtherNames(const TFormEntry& entry, const OpenedForm& form) {
  if (form.info.links <= 1) return 0;
  std::uint64_t others = form.info.links - 1;
  const std::string backupName = BackupFileName(entry.name);
  if (BackupRelation(entry, form, backupName, AtBackup(entry, backupName)) ==
      BackupName::AnotherNameOfTheFile)
    --others;
  return others;
}

// Removes the staging names of the form's file from the folder its backups are staged in.
// Only for a form whose lock is held: a run stages a name of a form only while it holds the
// form's lock and removes it before letting the lock go, so such a name is what a run left
// that was killed while it held the form (found by another run at the same time, too late to
// be cleared at its start).
int RemoveStagedNamesOf(const TFormEntry& entry, const TFileInfo& info) {
  const rtl::TSharedFolder folder = FolderOf(entry);
  std::vector<rtl::TFolderEntry> entries;
  if (rtl::fs::List(*folder, entries) != 0) return 0;
  int removed = 0;
  for (const auto& e : entries)
    if (rtl::IsStagingFileName(e.name) && e.info.SameFile(info) && rtl::fs::RemoveAt(*folder, e.name) == 0)
      ++removed;
  return removed;
}

// Names that runs killed while staging the form left are no other names when its lock is
// held: they are removed and the form's names counted again.
void CheckLinks(const TFormEntry& entry, OpenedForm& form) {
  if (OtherNames(entry, form) == 0) return;
  if (form.locked && RemoveStagedNamesOf(entry, form.info) > 0 && rtl::fs::Info(form.file, form.info) == 0 &&
      OtherNames(entry, form) == 0)
    return;
  RaiseCreate(entry.path,
              "It has " + std::to_string(form.info.links) + " hard links; converting it would break them");
}

// Everything that would stop the backup from being made, checked before anything changes;
// gives what stands at the backup name.
TFileInfo CheckBackup(const TFormEntry& entry, const OpenedForm& form) {
  const std::string backupName = BackupFileName(entry.name);
  const std::string shown = BackupFileName(entry.path);
  const TFileInfo there = AtBackup(entry, backupName);
  if (BackupRelation(entry, form, backupName, there) == BackupName::TheFileItself)
    RaiseCreate(shown, "The backup would be the file itself");
  // The backup name is replaced, never followed: only a read-only file or a folder there
  // stops it.
  if (there.IsFolder()) RaiseCreate(shown, ErrorText(EISDIR));
  if (there.IsRegular() && !there.OwnerMayWrite()) RaiseCreate(shown, ErrorText(EACCES));
  return there;
}

// The checks a write of the form needs, in one order for every mode.
std::optional<TFileInfo> CheckWrite(const TFormEntry& entry, OpenedForm& form, bool backup) {
  CheckWritable(entry.path, form.info);
  CheckLinks(entry, form);
  if (backup) return CheckBackup(entry, form);
  return std::nullopt;
}

// The text the rules see of a binary form: the form designer's layout, in the form's encoding.
streaming::TextStyle RuleTextStyle(streaming::TextEncoding encoding) {
  return {streaming::TextLayout::Designer, encoding, "\r\n"};
}

std::string ToTextOf(const streaming::TFormClass& c, std::string_view bytes,
                     const streaming::TextStyle& style) {
  return c.kind == streaming::TFormFileKind::RawStream ? streaming::ObjectBinaryToText(bytes, style)
                                                       : streaming::ResourceToText(bytes, style);
}

std::string FromText(const streaming::TFormClass& c, std::string_view text,
                     streaming::TextEncoding encoding) {
  return c.kind == streaming::TFormFileKind::RawStream ? streaming::ObjectTextToBinary(text, encoding)
                                                       : streaming::TextToResource(text, encoding);
}

}  // namespace

std::string BackupFileName(const std::string& fileName) {
  const std::string dir = rtl::ExtractFilePath(fileName);
  const std::string name = rtl::ExtractFileName(fileName);
  const std::size_t dot = name.rfind('.');
  const bool dfm =
      name.size() >= 4 && rtl::SameAsciiText(std::string_view(name).substr(name.size() - 4), ".dfm");
  // Another extension: "~" and the extension without its last character, after the dot.
  // An extension that starts with "~" (a backup's own) keeps the old rule.
  if (!dfm && dot != std::string::npos && dot + 1 < name.size() && name[dot + 1] != '~')
    return dir + name.substr(0, dot + 1) + "~" + name.substr(dot + 1, name.size() - dot - 2);
  return dir + name.substr(0, name.size() > 3 ? name.size() - 3 : 0) + "~df";
}

std::vector<std::string> BackupNameClashes(const std::vector<std::string>& files) {
  // Names compared as the folder's entries: the folder itself and the name.
  std::map<std::string, std::string> realFolders;
  auto entry = [&](const std::string& path) {
    const std::string folder = rtl::ExtractFilePath(path);
    auto it = realFolders.find(folder);
    if (it == realFolders.end()) {
      // The folder as the file system knows it (its device and inode), whatever path names it.
      TFileInfo info;
      const std::string key = rtl::fs::Stat(folder.empty() ? "." : folder, info) == 0
                                  ? std::to_string(info.device) + ":" + std::to_string(info.inode) + "/"
                                  : folder;
      it = realFolders.emplace(folder, key).first;
    }
    return it->second + rtl::ExtractFileName(path);
  };
  std::vector<std::string> why(files.size());
  std::map<std::string, std::size_t> formAt, backupOf;
  for (std::size_t i = 0; i < files.size(); ++i) formAt.emplace(entry(files[i]), i);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string backup = BackupFileName(files[i]);
    const std::string key = entry(backup);
    auto [it, inserted] = backupOf.emplace(key, i);
    if (!inserted) {
      const std::string text = "refused: " + files[it->second] + " and " + files[i] +
                               " would keep their backups in one file, " + backup;
      why[it->second] = why[i] = text;
    }
    auto form = formAt.find(key);
    if (form != formAt.end() && form->second != i)
      why[i] = why[form->second] =
          "refused: the backup of " + files[i] + " would be " + backup + ", a form of the same run";
  }
  return why;
}

std::size_t FolderHandleBudget() {
  const std::uint64_t limit = rtl::fs::OpenFileLimit();
  return limit ? static_cast<std::size_t>(std::max<std::uint64_t>(16, limit / 4)) : 4096;
}

std::vector<TFormEntry> EntriesOf(const std::vector<std::string>& paths) {
  std::map<std::string, std::pair<rtl::TSharedFolder, int>> folders;
  const std::size_t budget = FolderHandleBudget();
  std::size_t open = 0;
  std::vector<TFormEntry> entries;
  entries.reserve(paths.size());
  for (const std::string& path : paths) {
    TFormEntry e;
    e.path = path;
    e.name = rtl::ExtractFileName(path);
    const std::string dir = rtl::ExtractFilePath(path);
    auto it = folders.find(dir);
    if (it == folders.end()) {
      auto folder = std::make_shared<rtl::TFolder>();
      const int error = open < budget ? rtl::fs::OpenFolder(dir, *folder) : 0;
      if (!error && folder->IsOpen()) ++open;
      it =
          folders.emplace(dir, std::make_pair(folder->IsOpen() ? rtl::TSharedFolder(folder) : nullptr, error))
              .first;
    }
    e.folder = it->second.first;
    e.error = it->second.second;
    if (e.folder) {
      e.error = rtl::fs::StatAt(*e.folder, e.name, e.info, false);
      if (e.info.type == TFileType::Link) rtl::fs::StatAt(*e.folder, e.name, e.target, true);
    } else if (!e.error) {
      // Past the share of open folders: the form's folder is opened when it is converted.
      rtl::fs::Stat(path, e.info, false);
      if (e.info.type == TFileType::Link) rtl::fs::Stat(path, e.target, true);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

TFormTransform TransformForm(std::string_view bytes, const TFormJob& job, const std::string& fileName) {
  TFormTransform t;
  const streaming::TFormClass c = streaming::ClassifyForm(bytes);
  t.kind = c.IsBinary()                               ? TFormKind::Binary
           : c.kind == streaming::TFormFileKind::Text ? TFormKind::Text
                                                      : TFormKind::Neither;
  if (t.kind == TFormKind::Neither) RaiseNotAFormFile();
  // The form's designer, told by its name, decides its strings' encoding and its text layout.
  const streaming::TextEncoding encoding = streaming::FormEncodingOf(fileName);
  switch (job.action) {
    case TFormAction::ToText:
    case TFormAction::ToBinary: {
      const TFormKind target = job.action == TFormAction::ToText ? TFormKind::Text : TFormKind::Binary;
      if (t.kind == target) {
        t.leftAlone = true;
        return t;
      }
      t.bytes = target == TFormKind::Text ? ToTextOf(c, bytes, streaming::FormTextStyle(fileName))
                                          : streaming::TextToResource(bytes, encoding);
      break;
    }
    case TFormAction::ApplyRules: {
      static const TCharactersList none;
      // The rules' texts reach the form in its own encoding.
      TCharactersList storage;
      const TCharactersList& rules = RulesInEncoding(job.rules ? *job.rules : none, encoding, storage);
      // Where only a change counts (no form rewritten unchanged, no lines kept), a form that no
      // rule touches is told so from its bytes, without the round trip through its text; it
      // keeps its bytes even where a round trip would not give them back.
      bool certain = false;
      if (!job.rewriteUnchanged && !job.keepLines) {
        const TRuleReach reach = RuleReachOf(bytes, rules, fileName);
        if (reach == TRuleReach::Nothing) {
          t.untouched = true;
          return t;
        }
        // Changed for certain, and nothing to write: the new bytes are not needed, and without
        // a report of the changes neither is the text.
        certain = reach == TRuleReach::Certain && !job.write && (job.changedIsEnough || job.describeChanges);
        if (certain && !job.describeChanges) {
          t.changed = true;
          return t;
        }
      }
      std::vector<TRuleChange>* changes = job.describeChanges ? &t.changes : nullptr;
      if (t.kind == TFormKind::Text) {
        TTextFormRewrite r =
            RewriteTextForm(bytes, rules, streaming::FormTextStyle(fileName, bytes), changes);
        t.bytes = std::move(r.bytes);
        if (job.keepLines) {
          t.before = std::move(r.before);
          t.after = std::move(r.after);
        }
        break;
      }
      // The codec's text has every line followed by CR LF, as the rules give theirs back.
      const std::string text = ToTextOf(c, bytes, RuleTextStyle(encoding));
      const std::string after = ApplyRulesToText(text, rules, changes, encoding);
      if (job.keepLines) {
        t.before = SplitLines(text);
        t.after = SplitLines(after);
      }
      if (!certain) t.bytes = FromText(c, after, encoding);
      // The lines of a text the file does not hold mean nothing to its reader.
      for (TRuleChange& change : t.changes) change.line = 0;
      if (certain) {
        t.changed = true;
        return t;
      }
      break;
    }
  }
  t.changed = t.bytes != bytes;
  return t;
}

void TPreparedForm::Flush() {
  if (backup) backup->Flush();
  if (form) form->Flush();
}

void TPreparedForm::Close() {
  if (backup) backup->Close();
  if (form) form->Close();
}

void TPreparedForm::CommitBackup(rtl::TFolderSync& folders) {
  if (!backup) return;
  backup->Commit();
  folders.Add(backup->FolderHandle());
}

void TPreparedForm::CommitForm(rtl::TFolderSync& folders) {
  if (!form) return;
  // Where no rename replaces an open file (Windows), the form's lock goes just before its
  // new content is renamed in; a run that opens the old form in that moment makes the
  // rename fail, which is this form's failure (the old form and its backup stay whole).
  if (!rtl::kRenameReplacesOpenFiles) lock.Close();
  form->Commit();
  folders.Add(form->FolderHandle());
}

void TPreparedForm::Commit() {
  rtl::TFolderSync folders;
  CommitBackup(folders);
  if (backup) folders.Sync(backup->Target());
  CommitForm(folders);
  if (form) folders.Sync(form->Target());
}

std::unique_ptr<TPreparedForm> PrepareForm(const TFormEntry& listed, const TFormJob& job,
                                           const TPrepareContext& context, TFormKind* kindFound) {
  // The folder opened once for every step of the form (a list past its share of open files
  // names it by its path).
  TFormEntry entry = listed;
  if (!entry.folder) entry.folder = FolderOf(listed);
  auto prepared = std::make_unique<TPreparedForm>();
  const bool rules = job.action == TFormAction::ApplyRules;
  prepared->result = rules && job.rules && AnyRuleChecked(*job.rules);
  OpenedForm form = OpenForm(entry, context, job.write && context.lock, rules);
  prepared->kind = FormKindOf(form.bytes);
  if (kindFound) *kindFound = prepared->kind;

  // The checks of a write come before the rules' rewrite, whose errors they outrank; they
  // count only where the form is written: a form that stays as it is needs none of them.
  std::exception_ptr checkFailed;
  std::optional<TFileInfo> atBackup;
  const auto check = [&] {
    try {
      atBackup = CheckWrite(entry, form, job.backup);
    } catch (...) {
      checkFailed = std::current_exception();
    }
  };
  if (rules) check();
  TFormTransform t;
  try {
    t = TransformForm(form.bytes, job, entry.path);
  } catch (...) {
    if (checkFailed) std::rethrow_exception(checkFailed);
    throw;
  }
  prepared->changed = t.changed;
  prepared->leftAlone = t.leftAlone;
  prepared->before = std::move(t.before);
  prepared->after = std::move(t.after);
  prepared->changes = std::move(t.changes);
  if (job.keepLines && t.kind == TFormKind::Text && t.changed) {
    prepared->beforeText = form.bytes;
    prepared->afterText = t.bytes;
  }
  if (!rules) prepared->result = !t.leftAlone;
  if (t.leftAlone) return prepared;
  const bool writes = t.changed || job.rewriteUnchanged;
  if (!writes) return prepared;
  if (!rules) check();
  if (checkFailed) std::rethrow_exception(checkFailed);
  if (!job.write) return prepared;

  if (job.backup)
    prepared->backup = std::make_unique<rtl::TStagedFile>(
        rtl::TStagedFile::BackupOf(FolderOf(entry), BackupFileName(entry.name), form.file, form.info,
                                   &form.bytes, *atBackup, BackupFileName(entry.path), job.stage));
  prepared->form = std::make_unique<rtl::TStagedFile>(form.place.folder, form.place.name, t.bytes, form.info,
                                                      entry.path, job.stage);
  prepared->lock = std::move(form.file);
  return prepared;
}

bool ConvertFormFile(const std::string& fileName, const TCharactersList& rules, bool backup) {
  TFormJob job;
  job.rules = &rules;
  job.backup = backup;
  const std::unique_ptr<TPreparedForm> prepared = PrepareForm(EntriesOf({fileName}).front(), job);
  prepared->Flush();
  prepared->Commit();
  return prepared->result;
}

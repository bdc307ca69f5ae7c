#pragma once
// What the batch commands (convert, the in-place kind conversion, dict extract) share: the
// files that their targets name (folders, all "*.dfm" and "*.lfm" in them; folder/mask pairs; files),
// searched as the window's run searches them, so all take the same arguments and report the
// same mistakes; and the meaning of -j.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "convert/FindFiles.h"

namespace cli {

// The forms a folder (or no target at all) stands for: both designers' forms.
// One mask of the file search (masks parted by ";").
inline constexpr const char* kDefaultMaskList = "*.dfm;*.lfm";
// As messages name them.
inline constexpr const char* kDefaultMasksShown = "*.dfm or *.lfm";

// The jobs of a batch command's -j N: N, or one per core for 0.
int JobsFor(int requested);

// A name with "*" or "?" in it is a mask.
bool HasWildcard(const std::string& name);

struct TTargetFiles {
  std::vector<std::string> files;                          // each once, in first-mention order
  std::vector<std::pair<std::string, std::string>> empty;  // a target that named nothing, and why
  std::vector<TUnlistedFolder> unlisted;                   // folders that could not be listed
  TFormList list;                                          // the files as the search found them
};

// No targets means "*.dfm" and "*.lfm" in the current folder.
TTargetFiles CollectTargetFiles(const std::vector<std::string>& targets, bool subdirs);

// Names each target that found nothing and each folder that could not be listed on `err`
// ("<target>: <why>"). False when the targets named no file at all and no folder failed:
// a usage error (a misspelt folder, say); a target that names nothing beside others that
// name files is only mentioned.
bool ReportTargetFiles(const TTargetFiles& found, std::ostream& err);

}  // namespace cli

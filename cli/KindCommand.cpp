/*
 * Tells whether a command line asks for in-place conversion, and runs it as a batch with an empty
 * rule list. Targets become a file list first, a callback reports on files as they finish, and the
 * summary and exit code come from the batch's counts.
 */
#include "cli/KindCommand.h"

#include <algorithm>
#include <ostream>

#include "cli/FormFile.h"
#include "cli/Targets.h"
#include "convert/BatchRun.h"
#include "convert/FindFiles.h"
#include "platform/rtl/Files.h"

namespace cli {

// A jobs value of 0 is also the default, so it does not select this form by itself. A value of 4
// does, and so does -1, which RunKindInPlace then refuses.
bool WantsInPlace(const KindInPlaceOptions& o) {
  if (o.inPlace || o.subdirs || o.noBackup || o.jobs != 0 || o.dryRun || o.targets.size() > 1) return true;
  return std::any_of(o.targets.begin(), o.targets.end(),
                     [](const std::string& t) { return HasWildcard(t) || rtl::DirectoryExists(t); });
}

int RunKindInPlace(const KindInPlaceOptions& options, TFormKind target, const std::string& command,
                   std::ostream& out, std::ostream& err) {
  if (options.jobs < 0) {
    err << "formwright-cli " << command << ": -j needs a number of jobs of 0 (one per core) or more\n";
    return kExitUsage;
  }
  const TTargetFiles found = CollectTargetFiles(options.targets, options.subdirs);
  if (!ReportTargetFiles(found, err)) return kExitUsage;
  const std::vector<std::string>& files = found.files;

  BatchOptions batch;
  batch.action = target == TFormKind::Text ? BatchAction::ToText : BatchAction::ToBinary;
  batch.backup = !options.noBackup;
  batch.dryRun = options.dryRun;
  batch.jobs = JobsFor(options.jobs);
  BatchCallbacks callbacks;
  callbacks.fileDone = [&](int index, const BatchFileResult& r) {
    // The batch's index is looked up in found.files, so found.list must hold the same files in the
    // same order.
    const std::string& file = files[static_cast<size_t>(index)];
    if (!r.ok)
      ReportError(err, file, r.error);
    else if (options.dryRun && r.changed)
      out << ShownName(file) << "\n" << std::flush;
  };
  BatchCounts counts = RunBatch(found.list, TCharactersList(), batch, callbacks);
  // Added before the summary and the exit code read the counts.
  counts.unlistedFolders = static_cast<int>(found.unlisted.size());
  if (!options.quiet) {
    const char* kind = target == TFormKind::Text ? "text" : "binary";
    out << "Forms found: " << counts.found << ", " << (options.dryRun ? "to convert to " : "converted to ")
        << kind << ": " << counts.converted << ", already " << kind << ": " << counts.leftAlone
        << ", failed: " << counts.errors() << "\n";
  }
  return counts.errors() > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli

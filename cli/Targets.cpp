#include "cli/Targets.h"

#include <algorithm>
#include <thread>

#include "cli/FormFile.h"
#include "convert/BatchRun.h"
#include "platform/rtl/Files.h"

namespace cli {

int JobsFor(int requested) {
  return requested > 0 ? requested : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

namespace {

// Returns why the target found nothing, or an empty text when it found files (or a folder
// under it could not be listed, which has its own error line).
std::string Expand(const std::string& target, bool subdirs, std::vector<std::string>& files,
                   std::vector<TUnlistedFolder>& unlisted) {
  std::string dir, mask;
  // A folder, or no target: the default masks.
  const bool byDefault = target.empty() || rtl::DirectoryExists(target);
  if (target.empty()) {
    dir.clear();
  } else if (byDefault) {
    dir = target.back() == '/' ? target : target + "/";
  } else {
    SplitDirectoryField(target, dir, mask);
  }
  if (!dir.empty() && !rtl::DirectoryExists(dir)) return "no such folder";
  const size_t before = files.size();
  const size_t unlistedBefore = unlisted.size();
  if (byDefault) {
    for (const char* m : kDefaultMasks) FindFormFiles(dir, m, subdirs, files, unlisted);
    // A folder that could not be listed is met once per mask; it is named once.
    std::vector<TUnlistedFolder> once(unlisted.begin(), unlisted.begin() + static_cast<std::ptrdiff_t>(unlistedBefore));
    for (std::size_t i = unlistedBefore; i < unlisted.size(); ++i)
      if (std::none_of(once.begin() + static_cast<std::ptrdiff_t>(unlistedBefore), once.end(),
                       [&](const TUnlistedFolder& u) { return u.folder == unlisted[i].folder; }))
        once.push_back(unlisted[i]);
    unlisted = std::move(once);
    mask = kDefaultMasksShown;
  } else {
    FindFormFiles(dir, mask, subdirs, files, unlisted);
  }
  if (files.size() > before || unlisted.size() > unlistedBefore) return {};
  if (!byDefault && !HasWildcard(mask)) return "no such file or folder";
  return "no file matches " + mask + (subdirs ? " (subdirectories included)" : "");
}

}  // namespace

TTargetFiles CollectTargetFiles(const std::vector<std::string>& targets, bool subdirs) {
  TTargetFiles out;
  std::vector<std::string> found;
  const std::vector<std::string> all = targets.empty() ? std::vector<std::string>{std::string()} : targets;
  for (const auto& target : all) {
    std::string why = Expand(target, subdirs, found, out.unlisted);
    if (!why.empty()) out.empty.emplace_back(target.empty() ? kDefaultMasksShown : target, std::move(why));
  }
  // Several targets may name one file; it is handled once.
  out.files = UniqueFiles(found);
  return out;
}

bool ReportTargetFiles(const TTargetFiles& found, std::ostream& err) {
  for (const auto& [target, why] : found.empty) err << ShownName(target) << ": " << OneLine(why) << "\n";
  for (const auto& u : found.unlisted) err << ShownName(u.folder) << ": " << OneLine(u.reason) << "\n";
  return !found.files.empty() || !found.unlisted.empty();
}

}  // namespace cli

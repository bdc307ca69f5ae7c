#include "cli/Targets.h"

#include <algorithm>
#include <thread>

#include "cli/FormFile.h"
#include "convert/BatchRun.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"

namespace cli {

int JobsFor(int requested) {
  return requested > 0 ? requested : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

namespace {

// The folder and mask a target names: a folder, or no target, is searched for both
// designers' forms in one listing.
TFormSearch SearchOf(const std::string& target) {
  TFormSearch search;
  if (target.empty()) {
    search.mask = kDefaultMaskList;
  } else if (rtl::DirectoryExists(target)) {
    search.dir = target.back() == '/' ? target : target + "/";
    search.mask = kDefaultMaskList;
  } else {
    SplitDirectoryField(target, search.dir, search.mask);
  }
  return search;
}

// Why a target found nothing.
std::string WhyNothing(const std::string& target, const TFormSearch& search, bool subdirs) {
  if (!search.dir.empty() && !rtl::DirectoryExists(search.dir)) return "no such folder";
  if (!HasWildcard(search.mask)) {
    // A name that is there but no file says what it is.
    rtl::TFileInfo info;
    if (rtl::fs::Stat(target, info) == 0 && !info.IsRegular() && !info.IsFolder())
      return std::string(rtl::FileTypeText(info.type)) + ", not a form file";
    return "no such file or folder";
  }
  const std::string shown = search.mask == kDefaultMaskList ? std::string(kDefaultMasksShown) : search.mask;
  return "no file matches " + shown + (subdirs ? " (subdirectories included)" : "");
}

}  // namespace

TTargetFiles CollectTargetFiles(const std::vector<std::string>& targets, bool subdirs) {
  TTargetFiles out;
  const std::vector<std::string> all = targets.empty() ? std::vector<std::string>{std::string()} : targets;
  std::vector<TFormSearch> searches;
  std::vector<size_t> searched;  // the targets whose folder exists, by their place in `all`
  std::vector<std::string> why(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    TFormSearch search = SearchOf(all[i]);
    if (!search.dir.empty() && !rtl::DirectoryExists(search.dir)) {
      why[i] = WhyNothing(all[i], search, subdirs);
      continue;
    }
    searches.push_back(std::move(search));
    searched.push_back(i);
  }
  // The same search as the window's; several targets may name one file, handled once.
  std::vector<size_t> foundBy;
  out.list = FindFormList(searches, subdirs, &foundBy);
  for (size_t k = 0; k < searches.size(); ++k)
    if (foundBy[k] == 0) why[searched[k]] = WhyNothing(all[searched[k]], searches[k], subdirs);
  for (size_t i = 0; i < all.size(); ++i)
    if (!why[i].empty())
      out.empty.emplace_back(all[i].empty() ? kDefaultMasksShown : all[i], std::move(why[i]));
  out.unlisted = out.list.unlisted;
  out.files = out.list.Paths();
  return out;
}

bool ReportTargetFiles(const TTargetFiles& found, std::ostream& err) {
  for (const auto& [target, why] : found.empty) err << ShownName(target) << ": " << OneLine(why) << "\n";
  for (const auto& u : found.unlisted) err << ShownName(u.folder) << ": " << OneLine(u.reason) << "\n";
  return !found.files.empty() || !found.unlisted.empty();
}

}  // namespace cli

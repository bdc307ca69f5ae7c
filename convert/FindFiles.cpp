#include "convert/FindFiles.h"

#include <set>
#include <utility>

#include "platform/rtl/DirList.h"
#include "platform/rtl/FileSystem.h"

namespace {

std::string FolderName(const std::string& dir) {
  if (dir.empty()) return ".";
  if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
  return dir;
}

bool Hidden(const std::string& name) {
  return name.size() > 1 && name[0] == '.';
}

// A mask of the search may be several parted by ";" ("*.dfm;*.lfm"): a name any of them takes.
bool Matches(const std::string& name, const std::string& masks) {
  for (std::size_t start = 0;;) {
    const std::size_t end = masks.find(';', start);
    if (rtl::MatchesMask(name,
                         masks.substr(start, end == std::string::npos ? std::string::npos : end - start)))
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

void Search(const rtl::TSharedFolder& folder, const std::string& mask, bool subdirectories, TFormList& list) {
  std::vector<rtl::TFolderEntry> entries;
  // Only the names the mask takes are stat'ed: the folders come by the listing's own types.
  if (const int error =
          rtl::fs::List(*folder, entries, [&](const std::string& name) { return Matches(name, mask); })) {
    list.unlisted.push_back({FolderName(folder->Path()), rtl::ErrorText(error)});
    return;
  }
  TListedFolder listed{folder, folder->Path(), {}};
  for (const auto& e : entries)
    if (rtl::IsStagingFileName(e.name)) listed.stagingNames.push_back(e.name);
  const size_t at = list.folders.size();
  list.folders.push_back(std::move(listed));
  if (subdirectories) {
    for (const auto& e : entries) {
      if (e.info.type != rtl::TFileType::Directory || Hidden(e.name)) continue;
      auto sub = std::make_shared<rtl::TFolder>();
      if (const int error = rtl::fs::OpenFolderAt(*folder, e.name, *sub)) {
        list.unlisted.push_back({folder->Path() + e.name, rtl::ErrorText(error)});
        continue;
      }
      Search(sub, mask, true, list);
    }
  }
  // The handle is kept while the list's share of open files lasts.
  const bool keep = list.openFolders < FolderHandleBudget();
  if (keep)
    ++list.openFolders;
  else
    list.folders[at].folder = nullptr;
  // Hidden names count (the mask decides); folders and special files never do.
  for (const auto& e : entries) {
    if (!e.Followed().IsRegular() || !Matches(e.name, mask)) continue;
    TFormEntry form;
    form.path = folder->Path() + e.name;
    if (keep) form.folder = folder;
    form.name = e.name;
    form.info = e.info;
    form.target = e.target;
    list.forms.push_back(std::move(form));
  }
}

}  // namespace

std::vector<std::string> TFormList::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(forms.size());
  for (const auto& f : forms) paths.push_back(f.path);
  return paths;
}

void FindForms(const std::string& dir, const std::string& mask, bool subdirectories, TFormList& list) {
  // No name matches an empty mask, so there is nothing to look for below either.
  if (mask.empty()) return;
  auto folder = std::make_shared<rtl::TFolder>();
  if (const int error = rtl::fs::OpenFolder(dir, *folder)) {
    list.unlisted.push_back({FolderName(dir), rtl::ErrorText(error)});
    return;
  }
  // Names are formed by concatenation: the folder keeps the path as given.
  *folder = rtl::TFolder(folder->Release(), dir);
  Search(folder, mask, subdirectories, list);
}

TFormList FindFormList(const std::vector<TFormSearch>& searches, bool subdirectories,
                       std::vector<size_t>* foundBy) {
  TFormList all;
  for (const auto& search : searches) {
    const size_t before = all.forms.size() + all.unlisted.size();
    FindForms(search.dir, search.mask, subdirectories, all);
    if (foundBy) foundBy->push_back(all.forms.size() + all.unlisted.size() - before);
  }
  // Several searches may find one file; it is handled once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  std::vector<TFormEntry> unique;
  unique.reserve(all.forms.size());
  for (auto& f : all.forms) {
    const rtl::TFileInfo& id = f.Followed();
    if (seen.insert({id.device, id.inode}).second) unique.push_back(std::move(f));
  }
  all.forms = std::move(unique);
  return all;
}

void FindFormFiles(const std::string& dir, const std::string& mask, bool subdirectories,
                   std::vector<std::string>& found, std::vector<TUnlistedFolder>& unlisted) {
  TFormList list;
  FindForms(dir, mask, subdirectories, list);
  for (const auto& f : list.forms) found.push_back(f.path);
  for (auto& u : list.unlisted) unlisted.push_back(std::move(u));
}

void SplitDirectoryField(const std::string& field, std::string& directory, std::string& mask) {
  // At the system's separators: "/", and on Windows "\" as well.
  const size_t slash = field.find_last_of(rtl::kPathSeparators);
  directory = slash == std::string::npos ? std::string() : field.substr(0, slash + 1);
  mask = slash == std::string::npos ? field : field.substr(slash + 1);
}

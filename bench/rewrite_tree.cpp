// The floor of a safe rewrite, for bench/convert.sh: every form file under a folder read and
// written back unchanged the way the converter writes (a temporary file beside it, flushed
// in batches of 64, renamed over the file), without converting anything.
//   rewrite_tree FOLDER

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/FindFiles.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rewrite_tree FOLDER\n");
    return 2;
  }
  std::vector<std::string> files;
  std::vector<TUnlistedFolder> unlisted;
  FindFormFiles(std::string(argv[1]) + "/", "*.dfm", true, files, unlisted);
  for (const auto& u : unlisted) std::fprintf(stderr, "%s: %s\n", u.folder.c_str(), u.reason.c_str());
  std::vector<std::unique_ptr<rtl::TStagedFile>> batch;
  auto commit = [&] {
    for (auto& f : batch) f->Flush();
    rtl::TFolderSync folders;
    for (auto& f : batch) {
      f->Commit();
      folders.Add(f->Folder());
    }
    folders.Sync([](const std::string&, int) {});
    batch.clear();
  };
  for (const auto& file : files) {
    std::string bytes;
    if (!rtl::ReadFileBytes(file, bytes)) return 1;
    batch.push_back(std::make_unique<rtl::TStagedFile>(file, bytes));
    if (batch.size() == 64) commit();
  }
  commit();
  return 0;
}

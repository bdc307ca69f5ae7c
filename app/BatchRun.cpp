/*
 * Runs the form conversion, or its dry-run preview, over a list of files and counts the outcomes.
 * RunBatch picks a serial loop or a pool of threads; both pass each file to ProcessOne, which
 * turns an exception into a result, so one bad file does not end the run. In both modes the
 * callbacks run on the caller's thread and fileDone comes in list order. UniqueFiles is a separate
 * step that RunBatch does not call.
 */
#include "app/BatchRun.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

const char* const kSummaryTemplate =
    "Converted complete. Find files: %s\r\n Convert files: %s\r\n Error files: %s";

namespace {

BatchFileResult ProcessOne(const std::string& file, const TCharactersList& rules,
                           const BatchOptions& options) {
  BatchFileResult r;
  try {
    if (options.dryRun) {
      FormPreview p = PreviewFormFile(file, rules, options.backup);
      // The same value ConvertFormFile returns, so dry and real runs count converted files alike.
      r.converted = AnyRuleChecked(rules);
      r.changed = p.changed;
      // p.changed is read before this move. Without keepPreview both copies of the text are freed
      // here, not held until the file is reported.
      if (options.keepPreview) r.preview = std::move(p);
    } else {
      r.converted = ConvertFormFile(file, rules, options.backup);
    }
    r.ok = true;
  } catch (const std::exception& e) {
    r.ok = false;
    r.converted = false;
    r.error = e.what();
  }
  return r;
}

void Count(BatchCounts& counts, const BatchFileResult& r) {
  if (!r.ok) return;
  ++counts.handled;
  if (r.converted) ++counts.converted;
}

// A name that says which file a path really is: its folder resolved, its own name kept
// (the file itself may not exist yet, like a backup).
std::string RealName(const std::string& path) {
  const std::string folder = rtl::ExtractFilePath(path);
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  // A folder that cannot be resolved leaves the path as given, so two spellings of it count as
  // different names.
  if (!real) return path;
  std::string name = std::string(real) + "/" + rtl::ExtractFileName(path);
  std::free(real);
  return name;
}

// Files that must be handled one after the other: those whose backups land on the same
// name (a file named like another's backup has that backup name itself). Each group keeps
// list order; groups are listed in the order of their first file.
std::vector<std::vector<int>> Groups(const std::vector<std::string>& files, bool backup) {
  std::vector<std::vector<int>> groups;
  std::map<std::string, size_t> byBackup;
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    if (!backup) {
      groups.push_back({i});
      continue;
    }
    // groups.size() is the index the new group will get, so it is stored before the group is
    // added. Main.dfm and Main.txt both give Main.~df and share a group, and so does a listed
    // Main.~df.
    auto [it, inserted] = byBackup.emplace(RealName(BackupFileName(files[i])), groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

BatchCounts RunSerial(const std::vector<std::string>& files, const TCharactersList& rules,
                      const BatchOptions& options, const BatchCallbacks& cb) {
  BatchCounts counts;
  counts.found = static_cast<int>(files.size());
  for (int k = 0; k < counts.found; ++k) {
    if (cb.fileStarting) cb.fileStarting(k);
    const BatchFileResult r = ProcessOne(files[k], rules, options);
    Count(counts, r);
    if (cb.fileDone) cb.fileDone(k, r);
    if (cb.progress) cb.progress(k + 1, counts.found);
  }
  return counts;
}

BatchCounts RunParallel(const std::vector<std::string>& files, const TCharactersList& rules,
                        const BatchOptions& options, const BatchCallbacks& cb) {
  const int total = static_cast<int>(files.size());
  const std::vector<std::vector<int>> groups = Groups(files, options.backup);
  std::vector<std::optional<BatchFileResult>> results(files.size());
  std::mutex mutex;
  std::condition_variable changed;
  int finished = 0;
  std::atomic<size_t> nextGroup{0};

  auto worker = [&] {
    // The counter hands a whole group to one worker, so files that share a backup name keep their
    // order and do not overlap. The conversion itself runs outside the lock.
    for (size_t g = nextGroup++; g < groups.size(); g = nextGroup++) {
      for (int index : groups[g]) {
        BatchFileResult r = ProcessOne(files[static_cast<size_t>(index)], rules, options);
        std::lock_guard<std::mutex> lock(mutex);
        results[static_cast<size_t>(index)] = std::move(r);
        ++finished;
        changed.notify_one();
      }
    }
  };
  const int threads = std::min<int>(options.jobs, static_cast<int>(groups.size()));
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);

  BatchCounts counts;
  counts.found = total;
  int reported = 0;
  int shownDone = 0;
  std::unique_lock<std::mutex> lock(mutex);
  while (reported < total) {
    // Wakes when the finished count rises or when the next result in list order is in. If files 1
    // and 2 finish before file 0, progress shows 2 while fileDone waits; once file 0 is in, all
    // three are reported.
    changed.wait(lock,
                 [&] { return finished > shownDone || results[static_cast<size_t>(reported)].has_value(); });
    const int done = finished;
    std::vector<std::pair<int, BatchFileResult>> ready;
    while (reported < total && results[static_cast<size_t>(reported)]) {
      ready.emplace_back(reported, std::move(*results[static_cast<size_t>(reported)]));
      results[static_cast<size_t>(reported)].reset();
      ++reported;
    }
    // The callbacks may print; the workers need not wait for them.
    lock.unlock();
    for (const auto& [index, r] : ready) {
      Count(counts, r);
      if (cb.fileDone) cb.fileDone(index, r);
    }
    if (cb.progress && done > shownDone) cb.progress(done, total);
    // Takes the count read under the lock, not the current one: files finished during the
    // callbacks still exceed it, so the next wait returns at once.
    shownDone = done;
    lock.lock();
  }
  lock.unlock();
  for (auto& t : pool) t.join();
  return counts;
}

}  // namespace

// The values fill the template's three %s in this order: handled, converted, errors.
std::string FormatSummary(const std::string& templ, const BatchCounts& counts) {
  return rtl::Format(templ, {rtl::IntToStr(counts.handled), rtl::IntToStr(counts.converted),
                             rtl::IntToStr(counts.errors())});
}

// k counts from 0: with 3 files the positions are 33, 66 and 100. An empty list gives 0 instead of
// a division by zero.
int ProgressPosition(int k, int found) {
  return found > 0 ? (k + 1) * 100 / found : 0;
}

BatchCounts RunBatch(const std::vector<std::string>& files, const TCharactersList& rules,
                     const BatchOptions& options, const BatchCallbacks& callbacks) {
  if (options.jobs <= 1 || files.size() <= 1) return RunSerial(files, rules, options, callbacks);
  return RunParallel(files, rules, options, callbacks);
}

// Keeps the first name of each file by device and inode, so a symbolic link and its target count
// once; a name stat cannot reach is compared as text. Without this step and with backups off, two
// names of one file would fall in separate groups and could be rewritten at the same time.
std::vector<std::string> UniqueFiles(const std::vector<std::string>& files) {
  std::set<std::pair<dev_t, ino_t>> seenIds;
  std::set<std::string> seenNames;
  std::vector<std::string> unique;
  for (const auto& f : files) {
    struct stat st {};
    const bool known = ::stat(f.c_str(), &st) == 0 ? !seenIds.insert({st.st_dev, st.st_ino}).second
                                                   : !seenNames.insert(f).second;
    if (!known) unique.push_back(f);
  }
  return unique;
}

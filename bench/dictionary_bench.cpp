// Speed of the dictionary's hot paths: TranslateWord on a 100,000-entry two-language
// dictionary (hits and misses) and building a dictionary through AddEntry in random
// order. Each figure has a baseline measured in the same run (the same lookups on a
// sorted std::vector<std::string>, the same words sorted once), so results are read as
// ratios on a shared, noisy machine.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryMerge.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

namespace {

// Distinct words of 4 to 24 letters, in random order.
std::vector<std::string> RandomWords(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> words;
  words.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string w = std::to_string(i);  // keeps the words distinct
    const std::size_t len = 4 + rng() % 21;
    while (w.size() < len)
      w.insert(w.begin(), static_cast<char>("aAbcdeEfghiKlmnOoprsStuvwxyz "[rng() % 29]));
    words.push_back(std::move(w));
  }
  std::shuffle(words.begin(), words.end(), rng);
  return words;
}

struct Built {
  std::unique_ptr<TItemSession> d;
  TLanguage* en = nullptr;
  TLanguage* fr = nullptr;
};

Built Build(const std::vector<std::string>& words) {
  Built b;
  b.d = std::make_unique<TItemSession>();
  for (const char* name : {"English", "French"}) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = name;
    lang->Tag = std::string("-") + name + ":";
    lang->Numbered = true;
    (b.en ? b.fr : b.en) = b.d->AddLanguage(lang);
  }
  TLanguageWord texts;
  texts.Reset(2);
  for (const std::string& w : words) {
    texts.SetStrings(0, w);
    texts.SetStrings(1, "fr " + w);
    b.d->AddEntry(texts);
  }
  return b;
}

constexpr std::size_t kEntries = 100000;

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = RandomWords(kEntries, 1);
  return words;
}

const Built& Dictionary() {
  static const Built built = Build(Words());
  return built;
}

// The words looked up: present ones in another random order, or absent ones.
std::vector<std::string> Probes(bool hits) {
  std::vector<std::string> probes = Words();
  std::mt19937 rng(2);
  std::shuffle(probes.begin(), probes.end(), rng);
  if (!hits)
    for (std::string& p : probes) p += "#";
  return probes;
}

void BM_TranslateWord(benchmark::State& state) {
  const Built& b = Dictionary();
  const std::vector<std::string> probes = Probes(state.range(0) != 0);
  std::string out;
  TStatusTranslate status;
  std::size_t i = 0;
  for (auto _ : state) {
    b.d->TranslateWord(nullptr, nullptr, probes[i], status, *b.en, *b.fr, out);
    benchmark::DoNotOptimize(out);
    if (++i == probes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "hits" : "misses");
}
BENCHMARK(BM_TranslateWord)->Arg(1)->Arg(0);

// Baseline: the same probes by binary search in a sorted vector of strings.
void BM_BaselineSortedVectorLookup(benchmark::State& state) {
  std::vector<std::string> sorted = Words();
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::string> probes = Probes(state.range(0) != 0);
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), probes[i]);
    benchmark::DoNotOptimize(it);
    if (++i == probes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "hits" : "misses");
}
BENCHMARK(BM_BaselineSortedVectorLookup)->Arg(1)->Arg(0);

void BM_AddEntryRandomOrder(benchmark::State& state) {
  const std::vector<std::string> words = RandomWords(static_cast<std::size_t>(state.range(0)), 3);
  for (auto _ : state) {
    Built b = Build(words);
    benchmark::DoNotOptimize(b.d.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddEntryRandomOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: copying and sorting the same words once.
void BM_BaselineSortWords(benchmark::State& state) {
  const std::vector<std::string> words = RandomWords(static_cast<std::size_t>(state.range(0)), 3);
  for (auto _ : state) {
    std::vector<std::string> copy = words;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineSortWords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Files of the 100,000-entry dictionary in a folder of this run.
struct BenchFiles {
  std::filesystem::path folder;
  std::string dict, text;
  BenchFiles() {
    folder = std::filesystem::temp_directory_path() / ("formwright-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    dict = (folder / "dict.lgf").string();
    text = (folder / "dict.txt").string();
    Dictionary().d->SaveToFile(dict);
    Dictionary().d->ExportText(text);
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

void BM_LoadFromFile(benchmark::State& state) {
  const BenchFiles& f = Files();
  for (auto _ : state) {
    TItemSession d;
    d.LoadFromFile(f.dict);
    benchmark::DoNotOptimize(d.EntryCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State& state) {
  const BenchFiles& f = Files();
  for (auto _ : state) Dictionary().d->SaveToFile(f.dict);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_ImportText(benchmark::State& state) {
  const BenchFiles& f = Files();
  for (auto _ : state) {
    TItemSession d;
    d.ImportText(f.text);
    benchmark::DoNotOptimize(d.EntryCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEntries));
}
BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond);

// Baseline: reading the dictionary file's bytes and writing them back in the same way.
void BM_BaselineFileBytes(benchmark::State& state) {
  const BenchFiles& f = Files();
  for (auto _ : state) {
    std::string bytes;
    rtl::ReadFileBytes(f.dict, bytes);
    rtl::ReplaceFile(f.dict + ".copy", bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_BaselineFileBytes)->Unit(benchmark::kMillisecond);

// An edited export brought back (import --update): a dictionary of N entries, N incoming
// entries, half of them with a new French text for an existing entry, half new.
struct MergeCase {
  std::vector<std::vector<std::string>> rows;
  std::vector<TIncomingEntry> incoming;
};

MergeCase MakeMergeCase(std::size_t n) {
  MergeCase m;
  const std::vector<std::string> words = RandomWords(n + n / 2, 5);
  for (std::size_t i = 0; i < n; ++i) m.rows.push_back({words[i], "fr " + words[i]});
  for (std::size_t i = n / 2; i < n + n / 2; ++i)
    m.incoming.push_back({{words[i], "new fr " + words[i]}, {}});
  return m;
}

std::unique_ptr<TItemSession> TwoColumns(const std::vector<std::vector<std::string>>& rows) {
  auto d = std::make_unique<TItemSession>();
  for (const char* name : {"English", "French"}) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = name;
    d->AddLanguage(lang);
  }
  d->AddEntries(rows);
  return d;
}

void BM_MergeEntries(benchmark::State& state) {
  const MergeCase m = MakeMergeCase(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto d = TwoColumns(m.rows);
    state.ResumeTiming();
    benchmark::DoNotOptimize(MergeEntries(*d, m.incoming));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeEntries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the specified import of the same incoming entries, every one added.
void BM_BaselineAddEntries(benchmark::State& state) {
  const MergeCase m = MakeMergeCase(static_cast<std::size_t>(state.range(0)));
  std::vector<std::vector<std::string>> rows;
  for (const TIncomingEntry& e : m.incoming) rows.push_back(e.Texts);
  for (auto _ : state) {
    state.PauseTiming();
    auto d = TwoColumns(m.rows);
    state.ResumeTiming();
    d->AddEntries(rows);
    benchmark::DoNotOptimize(d.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineAddEntries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

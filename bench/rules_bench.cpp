// Loading the rules of a settings file against their number: ReadConfig and
// UnknownSections (what `convert --config` runs) over files of 10,000, 100,000 and
// 1,000,000 rules, each with one line of its own, beside a baseline of the same run that
// reads the same file and splits it into lines; and WriteConfig (what the window and
// `rules add` run) writing those rules back.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchFolder.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "platform/rtl/Files.h"

namespace {

// The run's folder, removed at exit with what was made in it.
const std::filesystem::path& Folder() {
  static const bench::RunFolder folder("fw-rules-bench");
  return folder.path();
}

// A settings file as the window writes it, made directly (writing it rule by rule through
// the store would be the slow part).
const std::string& Config(std::int64_t rules) {
  static std::map<std::int64_t, std::string> made;
  auto& file = made[rules];
  if (!file.empty()) return file;
  file = (Folder() / ("rules-" + std::to_string(rules) + ".cfg")).string();
  std::ofstream out(file, std::ios::binary);
  const char* sections[] = {"Checked", "IncludeSubString", "Action"};
  out << "[Options]\r\n";
  for (std::int64_t n = 0; n < rules; ++n) out << n << "=Rule " << n << "|PROP" << n << " =\r\n";
  for (const char* s : sections) {
    out << "\r\n[" << s << "]\r\n";
    for (std::int64_t n = 0; n < rules; ++n) out << n << "=1\r\n";
  }
  for (std::int64_t n = 0; n < rules; ++n) out << "\r\n[PROP" << n << " =]\r\n0=Value " << n << "\r\n";
  out << "\r\n[Directory]\r\nDir=/forms/*.dfm\r\n";
  return file;
}

void BM_BaselineReadLines(benchmark::State& state) {
  const std::string& file = Config(state.range(0));
  for (auto _ : state) {
    std::string bytes;
    rtl::ReadFileBytes(file, bytes);
    std::int64_t lines = 0;
    for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadConfig(benchmark::State& state) {
  const std::string& file = Config(state.range(0));
  for (auto _ : state) {
    TCharactersList rules;
    ReadConfig(file, rules);
    if (rules.Count() != state.range(0) || rules.Items(rules.Count() - 1)->Lines.size() != 1)
      state.SkipWithError("rules were lost");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnknownSections(benchmark::State& state) {
  const std::string& file = Config(state.range(0));
  TCharactersList rules;
  ReadConfig(file, rules);
  for (auto _ : state)
    if (!UnknownSections(file, rules).empty()) state.SkipWithError("a rule's section was not known");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteConfig(benchmark::State& state) {
  const std::string& file = Config(state.range(0));
  TCharactersList rules;
  ReadConfig(file, rules);
  const std::string out = (Folder() / ("written-" + std::to_string(state.range(0)) + ".cfg")).string();
  for (auto _ : state) {
    std::filesystem::remove(out);
    WriteConfig(out, rules, "/forms/*.dfm", std::nullopt);
  }
  TCharactersList back;
  ReadConfig(out, back);
  if (back.Count() != state.range(0)) state.SkipWithError("rules were lost");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_WriteConfig)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineReadLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ReadConfig)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnknownSections)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_MAIN();

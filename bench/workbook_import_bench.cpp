// Workbook import against its size: ImportSpreadsheet of a one-language sheet of 10,000,
// 100,000 and 1,000,000 rows, each beside a baseline of the same run that only reads the
// same file into cells (ReadWorkbook), and the text import of the same entries for
// reference. Workbooks are read under ReadLimits (64 MB a part): a million rows fit only as
// ".csv", so the ".xlsx" figures stop at 100,000. Run with --benchmark_filter to leave out
// the large sizes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchFolder.h"
#include "localiser/Dictionary.h"
#include "platform/automation/WorkbookFiles.h"

namespace {

std::string Word(std::int64_t i) {
  return "w" + std::to_string(i * 7919 % 1000003);
}

// The run's folder, removed at exit with what was made in it.
const std::filesystem::path& Folder() {
  static const bench::RunFolder folder("fw-workbook-bench");
  return folder.path();
}

// The workbook of `rows` entries, written once per size and kind (0 ".xlsx", 1 ".csv").
const std::string& Workbook(std::int64_t rows, std::int64_t csv) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::string> made;
  auto& file = made[{rows, csv}];
  if (!file.empty()) return file;
  file = (Folder() / ("rows-" + std::to_string(rows) + (csv ? ".csv" : ".xlsx"))).string();
  auto book = automation::NewWorkbook();
  auto& sheet = *book->sheets[0];
  sheet.SetValue(1, 1, std::string("English"));
  for (std::int64_t i = 0; i < rows; ++i) sheet.SetValue(static_cast<int>(i + 2), 1, Word(i));
  automation::WriteWorkbook(*book, file);
  return file;
}

// The text exchange file of the same entries.
const std::string& TextFile(std::int64_t rows) {
  static std::map<std::int64_t, std::string> made;
  auto& file = made[rows];
  if (!file.empty()) return file;
  file = (Folder() / ("rows-" + std::to_string(rows) + ".txt")).string();
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < rows; ++i) out << "-English:>" << Word(i) << "\r\n\r\n";
  return file;
}

void BM_BaselineReadWorkbook(benchmark::State& state) {
  const std::string& file = Workbook(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(automation::ReadWorkbook(file)->sheets.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportSpreadsheet(benchmark::State& state) {
  const std::string& file = Workbook(state.range(0), state.range(1));
  for (auto _ : state) {
    TItemSession d;
    d.ImportSpreadsheet(file);
    if (d.EntryCount() != state.range(0)) state.SkipWithError("rows were lost");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportText(benchmark::State& state) {
  const std::string& file = TextFile(state.range(0));
  for (auto _ : state) {
    TItemSession d;
    d.ImportText(file);
    if (d.EntryCount() != state.range(0)) state.SkipWithError("entries were lost");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Arguments: rows, then 0 for ".xlsx" or 1 for ".csv".
BENCHMARK(BM_BaselineReadWorkbook)
    ->ArgNames({"rows", "csv"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ImportSpreadsheet)
    ->ArgNames({"rows", "csv"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ImportText)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

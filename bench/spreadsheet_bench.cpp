// Cost of the spreadsheet exchange: ExportSpreadsheet and ImportSpreadsheet of a
// 10,000-entry two-language dictionary, each beside a baseline measured in the same run
// that moves the same cells between memory and the file without the late-bound call
// chain and without the dictionary (WriteXlsx of a filled workbook, ReadXlsx of the
// exported file). The ratio is the price of one chain of calls per cell plus the
// dictionary's own inserts.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "localiser/SpreadsheetFormat.h"
#include "platform/automation/WorkbookFiles.h"

namespace {

constexpr int kEntries = 10000;

std::string Word(const char* prefix, int i) {
  return prefix + std::to_string(i * 7919 % 100003);
}

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / ("fw-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

std::unique_ptr<TItemSession> Sample() {
  auto d = std::make_unique<TItemSession>();
  for (const char* name : {"English", "French"}) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = lang->Caption = name;
    lang->Numbered = true;
    d->AddLanguage(lang);
  }
  TLanguageWord texts;
  for (int i = 0; i < kEntries; ++i) {
    texts.Clear();
    texts.Add(Word("word ", i));
    texts.Add(Word("mot ", i));
    d->AddEntry(texts);
  }
  return d;
}

void BM_ExportSpreadsheet(benchmark::State& state) {
  auto d = Sample();
  const std::string file = BenchFile("export.xlsx");
  for (auto _ : state) d->ExportSpreadsheet(file);
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kEntries * 2);
}

void BM_BaselineWriteXlsx(benchmark::State& state) {
  const std::string file = BenchFile("baseline.xlsx");
  for (auto _ : state) {
    auto book = automation::NewWorkbook();
    auto& sheet = *book->sheets[0];
    sheet.SetValue(1, 1, std::string("English"));
    sheet.SetValue(1, 2, std::string("French"));
    for (int i = 0; i < kEntries; ++i) {
      sheet.SetValue(i + 2, 1, Word("word ", i));
      sheet.SetValue(i + 2, 2, Word("mot ", i));
    }
    automation::WriteXlsx(*book, file);
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kEntries * 2);
}

void BM_ImportSpreadsheet(benchmark::State& state) {
  const std::string file = BenchFile("import.xlsx");
  Sample()->ExportSpreadsheet(file);
  for (auto _ : state) {
    TItemSession d;
    d.ImportSpreadsheet(file);
    benchmark::DoNotOptimize(d.EntryCount());
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kEntries * 2);
}

void BM_BaselineReadXlsx(benchmark::State& state) {
  const std::string file = BenchFile("read.xlsx");
  Sample()->ExportSpreadsheet(file);
  for (auto _ : state) benchmark::DoNotOptimize(automation::ReadXlsx(file)->sheets.size());
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kEntries * 2);
}

}  // namespace

BENCHMARK(BM_BaselineWriteXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSpreadsheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineReadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSpreadsheet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// The PO import against the same entries from a workbook file: `dict import` of a PO file
// of 80,000 translated messages (ImportCatalog, as the command runs it) beside the CSV
// import of the same English and German texts (the format table's Read, then ApplyTable),
// both into an empty dictionary. The PO import should stay within 1.5 times the CSV one.
// Sizes 10,000 and 80,000; the texts are distinct words, as a real catalogue's are.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchFolder.h"
#include "cli/DictCatalog.h"
#include "localiser/Dictionary.h"
#include "localiser/ExchangeFormats.h"
#include "localiser/ExchangeTable.h"
#include "localiser/PoFormat.h"

namespace {

std::string Word(std::int64_t i) {
  return "word " + std::to_string(i * 7919 % 1000003);
}

const std::filesystem::path& Folder() {
  static const bench::RunFolder folder("fw-po-bench");
  return folder.path();
}

// The PO file (csv 0) or the CSV file (csv 1) of `rows` messages, written once.
const std::string& Input(std::int64_t rows, std::int64_t csv) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::string> made;
  std::string& file = made[{rows, csv}];
  if (!file.empty()) return file;
  file = (Folder() / ("messages-" + std::to_string(rows) + (csv ? ".csv" : ".po"))).string();
  std::ofstream out(file, std::ios::binary);
  if (csv) {
    out << "English,German\r\n";
    for (std::int64_t i = 0; i < rows; ++i) out << Word(i) << ",DE " << Word(i) << "\r\n";
  } else {
    out << "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"X-Source-Language: English\\n\"\n\n";
    for (std::int64_t i = 0; i < rows; ++i)
      out << "#. Form1.Label" << i << ".Caption (TLabel)\nmsgid \"" << Word(i) << "\"\nmsgstr \"DE "
          << Word(i) << "\"\n\n";
  }
  return file;
}

void BM_BaselineCsvImport(benchmark::State& state) {
  const std::string& file = Input(state.range(0), 1);
  const TExchangeFormat& csv = *FindExchangeFormat("csv");
  for (auto _ : state) {
    TItemSession d;
    TApplyOptions apply;
    apply.CreateColumns = true;
    apply.FileBytes = std::filesystem::file_size(file);
    const TExchangeTable table = csv.Read(file, *d.GetLanguages(), {});
    ApplyTable(d, table, apply);
    if (d.EntryCount() != state.range(0)) state.SkipWithError("the CSV import lost entries");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PoImport(benchmark::State& state) {
  const std::string& file = Input(state.range(0), 0);
  const TExchangeFormat& po = *FindExchangeFormat("po");
  for (auto _ : state) {
    TItemSession d;
    cli::CatalogImport how;
    how.create = true;
    cli::ImportCatalog(d, file, po, how);
    if (d.EntryCount() != state.range(0)) state.SkipWithError("the PO import lost entries");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The part of the PO import that is gettext's library reading the file.
void BM_PoReadOnly(benchmark::State& state) {
  const std::string& file = Input(state.range(0), 0);
  for (auto _ : state) benchmark::DoNotOptimize(ReadPoFile(file).Messages.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PoReadOnly)->Args({80000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineCsvImport)->Args({10000})->Args({80000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoImport)->Args({10000})->Args({80000})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

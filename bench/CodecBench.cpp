// MB/s of binary to text and text to binary over the corpus, beside plain copies of the same
// bytes (read from a file and copied), so that the figures can be read as ratios.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>

#include "BenchForms.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace {

const BenchForms& Forms() {
  static const BenchForms forms = LoadBenchForms();
  return forms;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.SetLabel(Forms().fromCorpus ? "corpus" : "generated forms");
}

void BM_CopyBinaryBytes(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& b : Forms().binaries) {
      std::string copy = b;
      benchmark::DoNotOptimize(copy.data());
    }
  ReportBytes(state, Forms().binaryBytes);
}

void BM_BinaryToText(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& b : Forms().binaries) benchmark::DoNotOptimize(streaming::ResourceToText(b));
  ReportBytes(state, Forms().binaryBytes);
}

void BM_TextToBinary(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : Forms().texts) benchmark::DoNotOptimize(streaming::TextToResource(t));
  ReportBytes(state, Forms().textBytes);
}

void BM_RoundTrip(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& b : Forms().binaries)
      benchmark::DoNotOptimize(streaming::TextToResource(streaming::ResourceToText(b)));
  ReportBytes(state, Forms().binaryBytes);
}

// The baseline of the goal: open, read, write and close a file of the same bytes.
void BM_FileReadWrite(benchmark::State& state) {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("codec-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string in = dir + "/in", out = dir + "/out";
  for (auto _ : state)
    for (const auto& b : Forms().binaries) {
      state.PauseTiming();
      streaming::WriteFileBytes(in, b);
      state.ResumeTiming();
      streaming::WriteFileBytes(out, streaming::ReadFileBytes(in));
    }
  std::filesystem::remove_all(dir);
  ReportBytes(state, Forms().binaryBytes);
}

// The round trip of a whole file: read it, to text, back to binary, write it.
void BM_FileRoundTrip(benchmark::State& state) {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("codec-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string in = dir + "/in", out = dir + "/out";
  for (auto _ : state)
    for (const auto& b : Forms().binaries) {
      state.PauseTiming();
      streaming::WriteFileBytes(in, b);
      state.ResumeTiming();
      streaming::WriteFileBytes(
          out, streaming::TextToResource(streaming::ResourceToText(streaming::ReadFileBytes(in))));
    }
  std::filesystem::remove_all(dir);
  ReportBytes(state, Forms().binaryBytes);
}

}  // namespace

BENCHMARK(BM_CopyBinaryBytes);
BENCHMARK(BM_BinaryToText);
BENCHMARK(BM_TextToBinary);
BENCHMARK(BM_RoundTrip);
BENCHMARK(BM_FileReadWrite)->UseRealTime();
BENCHMARK(BM_FileRoundTrip)->UseRealTime();
BENCHMARK_MAIN();

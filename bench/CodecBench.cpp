// MB/s of binary to text and text to binary over the corpus and over one large generated form,
// beside a memcpy of the same binary bytes and plain file copies, so that the figures can be
// read as ratios. Both directions count the bytes of the binary form.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "BenchForms.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace {

// One allocator policy for every build measured: with glibc's sliding mmap threshold, whether a
// conversion's buffers come from pages already mapped or from fresh ones (a page fault each)
// depends on what the setup happened to free, which differs between builds. Run with
// FORMWRIGHT_BENCH_MALLOC=default to see the figures under the sliding threshold.
const bool kFixedAllocator = [] {
  const char* policy = std::getenv("FORMWRIGHT_BENCH_MALLOC");
  if (policy && std::string_view(policy) == "default") return false;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return true;
}();

const BenchForms& Forms() {
  static const BenchForms forms = LoadBenchForms();
  return forms;
}

const BenchForms& LargeForm() {
  static const BenchForms forms = LoadLargeForm();
  return forms;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.SetLabel(Forms().fromCorpus ? "corpus" : "generated forms");
}

// The same three on the large form: its binary bytes copied, to text, back to binary.
void BM_LargeMemcpy(benchmark::State& state) {
  const std::string& b = LargeForm().binaries[0];
  std::string copy(b.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), b.data(), b.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
  state.SetLabel(std::to_string(b.size()) + " bytes of binary");
}

void BM_LargeBinaryToText(benchmark::State& state) {
  const std::string& b = LargeForm().binaries[0];
  for (auto _ : state) benchmark::DoNotOptimize(streaming::ResourceToText(b));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

void BM_LargeTextToBinary(benchmark::State& state) {
  const std::string& t = LargeForm().texts[0];
  for (auto _ : state) benchmark::DoNotOptimize(streaming::TextToResource(t));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeForm().binaryBytes));
}

// The same into one buffer kept from conversion to conversion, as a batch converts its forms.
void BM_LargeBinaryToTextInto(benchmark::State& state) {
  const std::string& b = LargeForm().binaries[0];
  std::string out;
  for (auto _ : state) {
    streaming::ResourceToText(b, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size()));
}

void BM_LargeTextToBinaryInto(benchmark::State& state) {
  const std::string& t = LargeForm().texts[0];
  std::string out;
  for (auto _ : state) {
    streaming::TextToResource(t, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeForm().binaryBytes));
}

// A memcpy of the corpus's binary bytes into buffers made beforehand: the floor of any codec.
void BM_CorpusMemcpy(benchmark::State& state) {
  std::vector<std::string> copies;
  for (const auto& b : Forms().binaries) copies.emplace_back(b.size(), '\0');
  for (auto _ : state) {
    for (std::size_t i = 0; i < copies.size(); ++i)
      std::memcpy(copies[i].data(), Forms().binaries[i].data(), Forms().binaries[i].size());
    benchmark::ClobberMemory();
  }
  ReportBytes(state, Forms().binaryBytes);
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
  ReportBytes(state, Forms().binaryBytes);
}

// The corpus through one kept buffer for each direction.
void BM_BinaryToTextInto(benchmark::State& state) {
  std::string out;
  for (auto _ : state)
    for (const auto& b : Forms().binaries) {
      streaming::ResourceToText(b, out);
      benchmark::DoNotOptimize(out.data());
    }
  ReportBytes(state, Forms().binaryBytes);
}

void BM_TextToBinaryInto(benchmark::State& state) {
  std::string out;
  for (auto _ : state)
    for (const auto& t : Forms().texts) {
      streaming::TextToResource(t, out);
      benchmark::DoNotOptimize(out.data());
    }
  ReportBytes(state, Forms().binaryBytes);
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

BENCHMARK(BM_CorpusMemcpy);
BENCHMARK(BM_CopyBinaryBytes);
BENCHMARK(BM_BinaryToText);
BENCHMARK(BM_TextToBinary);
BENCHMARK(BM_BinaryToTextInto);
BENCHMARK(BM_TextToBinaryInto);
BENCHMARK(BM_RoundTrip);
BENCHMARK(BM_FileReadWrite)->UseRealTime();
BENCHMARK(BM_FileRoundTrip)->UseRealTime();
BENCHMARK(BM_LargeMemcpy);
BENCHMARK(BM_LargeBinaryToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTextToBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeBinaryToTextInto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTextToBinaryInto)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

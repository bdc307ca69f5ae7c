// large_form FILE [OBJECTS]: writes the large generated form of the codec bench as a form file,
// for comparing the converters' output on it and for profiling them on whole files.
//
// large_form --measure OBJECTS [REPEAT]: converts that form of OBJECTS objects REPEAT times
// (default 15) each way in memory and prints one line: the binary's bytes, then for binary to
// text and text to binary the median MB/s (of the binary's bytes) and the minor page faults per
// conversion, first each result in a new string, then into one buffer kept across the
// conversions; last the peak resident set in MB. bench/codec.sh runs it at 1x, 2x, 4x and 8x
// the 60,000 objects, each in its own process: the time per byte should stay flat.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchForms.h"
#include "platform/rtl/Memory.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace {

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

struct Figure {
  double mbPerSecond = 0;
  double faults = 0;
};

// The median speed of `repeat` runs of `convert` over `bytes` bytes of binary, and its faults per run.
Figure measure(int repeat, std::size_t bytes, const std::function<void()>& convert) {
  std::vector<double> seconds;
  convert();  // a first run outside the figures
  long faults = minorFaults();
  for (int i = 0; i < repeat; ++i) {
    auto start = std::chrono::steady_clock::now();
    convert();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  faults = minorFaults() - faults;
  std::sort(seconds.begin(), seconds.end());
  return {static_cast<double>(bytes) / seconds[seconds.size() / 2] / 1e6,
          static_cast<double>(faults) / repeat};
}

int measureAll(int objects, int repeat) {
  rtl::KeepFreedMemoryForReuse();  // as the command line runs
  BenchForms form = LoadLargeForm(objects);
  const std::string& binary = form.binaries[0];
  const std::string& text = form.texts[0];
  const std::size_t bytes = form.binaryBytes;
  std::size_t sink = 0;
  Figure toText = measure(repeat, bytes, [&] { sink += streaming::ResourceToText(binary).size(); });
  Figure toBinary = measure(repeat, bytes, [&] { sink += streaming::TextToResource(text).size(); });
  std::printf("%zu  %.0f %.0f  %.0f %.0f", bytes, toText.mbPerSecond, toText.faults, toBinary.mbPerSecond,
              toBinary.faults);
  std::string out;
  Figure toTextInto = measure(repeat, bytes, [&] {
    streaming::ResourceToText(binary, out);
    sink += out.size();
  });
  Figure toBinaryInto = measure(repeat, bytes, [&] {
    streaming::TextToResource(text, out);
    sink += out.size();
  });
  std::printf("  %.0f %.0f  %.0f %.0f", toTextInto.mbPerSecond, toTextInto.faults, toBinaryInto.mbPerSecond,
              toBinaryInto.faults);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("  %.0f\n", static_cast<double>(u.ru_maxrss) / 1024.0);
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
    return measureAll(std::atoi(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 15);
  if (argc < 2) {
    std::fprintf(stderr, "usage: large_form FILE [OBJECTS] | large_form --measure OBJECTS [REPEAT]\n");
    return 2;
  }
  int objects = argc > 2 ? std::atoi(argv[2]) : 60000;
  BenchForms form = LoadLargeForm(objects);
  streaming::WriteFileBytes(argv[1], form.binaries[0]);
  std::printf("%s: %zu bytes of binary, %zu of text\n", argv[1], form.binaryBytes, form.textBytes);
  return 0;
}

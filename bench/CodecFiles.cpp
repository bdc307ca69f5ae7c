// codec_files REPEAT OUTDIR FILE...: prints three times in seconds, each summed over REPEAT
// passes over the files, the passes of the first two interleaved so that both see the same
// machine:
//   copy       read each file and write the same bytes (open, read, write, close)
//   roundtrip  read each file, convert it to text and back, write the result
//   convert    the two conversions alone, on bytes already in memory
// bench/codec.sh reads them and compares them with the Free Pascal program's conversions.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: codec_files REPEAT OUTDIR FILE...\n");
    return 2;
  }
  int repeat = std::atoi(argv[1]);
  std::string out = std::string(argv[2]) + "/out.dfm";
  std::vector<std::string> files(argv + 3, argv + argc);
  double copy = 0, roundtrip = 0, convert = 0;
  try {
    for (int r = 0; r < repeat; ++r) {
      auto start = std::chrono::steady_clock::now();
      for (const auto& f : files) streaming::WriteFileBytes(out, streaming::ReadFileBytes(f));
      copy += seconds(start);
      start = std::chrono::steady_clock::now();
      for (const auto& f : files)
        streaming::WriteFileBytes(
            out, streaming::TextToResource(streaming::ResourceToText(streaming::ReadFileBytes(f))));
      roundtrip += seconds(start);
    }
    std::vector<std::string> bytes;
    for (const auto& f : files) bytes.push_back(streaming::ReadFileBytes(f));
    auto start = std::chrono::steady_clock::now();
    std::size_t sink = 0;
    for (int r = 0; r < repeat; ++r)
      for (const auto& b : bytes) sink += streaming::TextToResource(streaming::ResourceToText(b)).size();
    convert = seconds(start);
    if (sink == 0) std::fprintf(stderr, "no output\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "codec_files: %s\n", e.what());
    return 1;
  }
  std::printf("%.6f %.6f %.6f\n", copy, roundtrip, convert);
  return 0;
}

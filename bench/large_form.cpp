// large_form FILE [OBJECTS]: writes the large generated form of the codec bench as a form file,
// for comparing the converters' output on it and for profiling them on whole files.

#include <cstdio>
#include <cstdlib>

#include "BenchForms.h"
#include "platform/streaming/Streams.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: large_form FILE [OBJECTS]\n");
    return 2;
  }
  int objects = argc > 2 ? std::atoi(argv[2]) : 60000;
  BenchForms form = LoadLargeForm(objects);
  streaming::WriteFileBytes(argv[1], form.binaries[0]);
  std::printf("%s: %zu bytes of binary, %zu of text\n", argv[1], form.binaryBytes, form.textBytes);
  return 0;
}

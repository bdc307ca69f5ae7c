#pragma once
// The forms the benchmarks convert: the binaries of the shared corpus when it is there
// (FORMWRIGHT_CORPUS names another place), generated forms otherwise.

#include <string>
#include <vector>

struct BenchForms {
  std::vector<std::string> binaries;  // form files with the resource header
  std::vector<std::string> texts;     // their text forms
  std::size_t binaryBytes = 0, textBytes = 0;
  bool fromCorpus = false;
};

BenchForms LoadBenchForms();

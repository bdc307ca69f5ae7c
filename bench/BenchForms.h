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

// One large form of a deep tree of components: `objects` objects nested up to 24 levels,
// with integers, identifiers, sets, strings (short, escaped, wide and split), lists,
// collections and binary data (about 13 MB of stream for 60,000 objects).
std::string GeneratedLargeFormText(int objects);
// That form as a form file, and its text as the codec writes it.
BenchForms LoadLargeForm(int objects = 60000);

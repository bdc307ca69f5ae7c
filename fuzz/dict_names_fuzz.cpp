// LoadFromStreamByNames on any bytes. The first byte gives the number of names (0 to 3);
// each name is a length byte and its bytes; the rest is the stream.
#include <string>
#include <vector>

#include "fuzz/DictFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t n = data[0] & 3;
  std::size_t at = 1;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) {
    if (at >= size || at + 1 + data[at] > size) return 0;
    names.emplace_back(reinterpret_cast<const char*>(data + at + 1), data[at]);
    at += 1 + data[at];
  }
  fuzz::readDictionary(fuzz::bytes(data + at, size - at), [&](TItemSession& d, streaming::TStream& s) {
    d.LoadFromStreamByNames(s, static_cast<int>(names.size()), names);
  });
  return 0;
}

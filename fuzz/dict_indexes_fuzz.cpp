// LoadFromStreamByIndexes on any bytes. The first byte gives the number of positions
// (0 to 7) and the Count, the next bytes the positions (signed), the rest is the stream.
#include <vector>

#include "fuzz/DictFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t n = data[0] & 7;
  if (size < 1 + n) return 0;
  std::vector<int> positions;
  for (std::size_t i = 0; i < n; ++i) positions.push_back(static_cast<std::int8_t>(data[1 + i]));
  const int count = static_cast<int>(n) - ((data[0] >> 3) & 1);  // now and then one fewer sorted
  fuzz::readDictionary(fuzz::bytes(data + 1 + n, size - 1 - n), [&](TItemSession& d, streaming::TStream& s) {
    d.LoadFromStreamByIndexes(s, count < 0 ? 0 : count, positions);
  });
  return 0;
}

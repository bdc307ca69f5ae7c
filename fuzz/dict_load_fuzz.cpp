// LoadFromStream (every dictionary a localiser loads) on any bytes.
#include "fuzz/DictFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::readDictionary(fuzz::bytes(data, size),
                       [](TItemSession& d, streaming::TStream& s) { d.LoadFromStream(s); });
  return 0;
}

// ImportText on a file of any content, into an empty dictionary and into one that has
// columns and entries; afterwards the dictionary must be a whole table.
#include "fuzz/DictFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchDir dir;
  const std::string path = dir.write("import.txt", fuzz::bytes(data, size));
  TItemSession empty;
  empty.ImportText(path);
  fuzz::checkWholeTable(empty);
  // The same file into the dictionary it made: every block again, columns matched by Tag.
  empty.ImportText(path);
  fuzz::checkWholeTable(empty);
  return 0;
}

// An XLIFF file of any content into an empty dictionary (every message an entry) and, when it
// read, again with its messages filling a target column; afterwards the dictionary must be
// a whole table.
#include "fuzz/DictFuzz.h"
#include "localiser/MessageCatalog.h"
#include "localiser/XliffFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchDir dir;
  const std::string path = dir.write("in.xlf", fuzz::bytes(data, size));
  TItemSession d;
  fuzz::expectOwnErrors([&] {
    const TCatalog catalog = ReadXliffFile(path);
    AddCatalogEntries(d, catalog, "English");
    fuzz::checkWholeTable(d);
    UpdateFromCatalog(d, catalog, AddCatalogColumn(d, "Target"));
  });
  fuzz::checkWholeTable(d);
  return 0;
}

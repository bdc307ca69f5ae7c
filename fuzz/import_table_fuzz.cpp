// The command line's import of a text exchange file: the strict UTF-8 reading against an
// empty dictionary and against one with columns and entries, then the table applied, as
// added entries and as an update. A refusal must be one of the program's exceptions and
// leave the dictionary as it was; afterwards the dictionary must be a whole table.
//
// No round trip is asked of the text: the format cannot tell every file apart (a Tag that
// is another Tag followed by ">" and more, or 0xB6 beside a line break), so a file may
// read as another one; the workbook layout, which can, is covered by the round-trip tests.
#include "fuzz/DictFuzz.h"
#include "localiser/ExchangeTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initDictionaryTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytes(data, size);
  for (const bool update : {false, true}) {
    TItemSession d;
    if (update) {
      std::unique_ptr<TLanguage> en = std::make_unique<TLanguage>(), de = std::make_unique<TLanguage>();
      en->Name = "English";
      en->Tag = "-English:";
      de->Name = "German";
      de->Tag = "-German:";
      d.AddLanguage(en);
      d.AddLanguage(de);
      d.AddEntries({{"Open", "Offnen"}, {"Close", ""}});
    }
    const std::string before = fuzz::saved(d);
    try {
      const TExchangeTable table = ParseTextExchange(bytes, *d.GetLanguages(), true, true, size % 2 == 0);
      TApplyOptions options;
      options.CreateColumns = true;
      options.Update = update;
      options.FileBytes = size;
      ApplyTable(d, table, options);
    } catch (const rtl::Exception&) {
      if (fuzz::saved(d) != before) fuzz::fail("a refused import changed the dictionary");
    }
    fuzz::checkWholeTable(d);
  }
  return 0;
}

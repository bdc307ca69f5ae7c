#pragma once
// What the dictionary targets share: a session ready for a reader, and the check that a
// dictionary, whatever a reader left in it (also after a failure), is a whole table: it
// saves, and the saved stream reads back completely with the same columns and entries.
// (Words may change on the way: storage joins runs of line breaks into one and keeps 254
// characters of a word, as it is meant to.)

#include <string>

#include "fuzz/FuzzSupport.h"
#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/Streams.h"

namespace fuzz {

// Program arguments and the error box as the readers expect them in a test run.
inline void initDictionaryTargets() {
  rtl::OverrideProgramArguments({});
  SetDictionaryErrorBox([](const std::string&) {});
}

inline std::string saved(TItemSession& d) {
  streaming::TMemoryStream s;
  d.SaveToStream(s);
  if (!d.StorageError().empty()) fail("a dictionary the readers left does not save: " + d.StorageError());
  return s.Bytes();
}

inline void checkWholeTable(TItemSession& d) {
  const std::string first = saved(d);
  TItemSession again;
  streaming::TMemoryStream in{first};
  // Our own writer's output: the checked reader, which refuses what the full reader passes over.
  if (!expectOwnErrors([&] { again.LoadFromStreamChecked(in); }))
    fail("a saved dictionary does not read back");
  if (again.GetLanguageCount() != d.GetLanguageCount() || again.EntryCount() != d.EntryCount())
    fail("a saved dictionary reads back with other columns or entries");
}

// Runs one reader on the bytes; the dictionary must be whole afterwards, failed or not.
template <class Read>
void readDictionary(std::string_view data, Read read) {
  TItemSession d;
  streaming::TMemoryStream in{std::string(data)};
  expectOwnErrors([&] { read(d, in); });
  checkWholeTable(d);
}

}  // namespace fuzz

#pragma once
// `formwright-cli dict import FILE IN... [--create] [--update] [--format F] [--encoding E]
// [--lossy]`: reads each IN whole (the format from --format, else its extension: ".xlsx",
// ".csv", ".lgf", any other a text exchange file; text is UTF-8 unless --encoding ansi)
// and brings it into the dictionary, which is saved with its old file as the backup.
// Without --update every entry of IN is added; with it entries are matched by the default
// language's text (then by the entry's key where the format has one) and only new ones are
// added. An IN that holds no entry, names columns the dictionary lacks (without --create),
// or holds a character the code page cannot hold (without --lossy) is an error and nothing
// is saved. With --create a missing FILE starts as an empty dictionary, and columns the
// dictionary lacks are added.

#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct DictImportOptions {
  std::string file;
  std::vector<std::string> inputs;
  bool create = false;
  bool update = false;
  bool lossy = false;
  std::string format;             // empty: each IN's extension
  std::string encoding = "utf8";  // "utf8" or "ansi" (text exchange files)
  // PO and XLIFF inputs (DictCatalog.h): the target column of --update; empty: the file's
  // language.
  std::string language = "";
  bool firstPlural = false;  // PO plural messages: take the first form instead of refusing them
};

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

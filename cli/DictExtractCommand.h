#pragma once
// `formwright-cli dict extract FILE FORMS... [--subdirs] [--create] [--obsolete]
// [--config INI]`: adds to the dictionary's default column every text the localiser
// would translate on those windows (localiser/FormTexts.h), each text once, and saves it
// with a backup. FORMS are taken as `convert` takes its targets (a folder means its
// "*.dfm"; a folder part and a mask; binary and text forms alike). Each new entry's
// origin goes into the remark columns "ParentObject", "ClassObject", "ObjectName" and
// "PropertyName" (made when missing), as the debug log names them. Per form one line
// "<form>: N found, N new, N already there"; then "<FILE>: N entries added, N in all".
// --obsolete then lists, one per line after "obsolete: ", the default texts no form
// given uses (nothing is deleted). A form that cannot be read is named on standard error
// and passed over; the others are still added and the exit code is 1.

#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct DictExtractOptions {
  std::string file;
  std::vector<std::string> forms;
  bool subdirs = false;
  bool create = false;  // a missing FILE starts with one column, "English"
  bool obsolete = false;
  std::string config = "";  // lredit.ini-style rules (localiser/FormTexts.h)
};

int RunDictExtract(const DictExtractOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

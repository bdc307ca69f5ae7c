#pragma once
// `formwright-cli dict extract FILE FORMS... [--subdirs] [--create] [--obsolete] [--prune]
// [--dry-run] [--lossy] [--config INI]`: adds to the dictionary's default column every text the localiser
// would translate on those windows (localiser/FormTexts.h), each text once, and saves it
// with a backup. FORMS are taken as `convert` takes its targets (a folder means its
// "*.dfm"; a folder part and a mask; binary and text forms alike). Each new entry's
// origin goes into the remark columns "ParentObject", "ClassObject", "ObjectName" and
// "PropertyName" (made when missing), as the debug log names them. Per form one line
// "<form>: N found, N new, N already there"; then "<FILE>: N entries added, N in all".
// --obsolete then lists, one per line after "obsolete: ", the default texts no form
// given uses (nothing is deleted); --prune removes those entries ("removed: " lines, and
// "<FILE>: N entries added, N removed, N in all"); --dry-run saves nothing and says what
// would change. A form that cannot be read is named on standard error and passed over; the
// others are still added, nothing is listed or removed as unused, and the exit code is 1.
// A form holding a text the code page cannot hold, or one longer than a dictionary text
// (254 bytes), is refused so, naming the text, unless --lossy (then counted per form).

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
  bool prune = false;       // remove the entries no form given uses
  bool dryRun = false;      // say what would be added and removed; save nothing
  bool lossy = false;       // add texts the code page cannot hold with "?", long ones cut
  std::string config = "";  // lredit.ini-style rules (localiser/FormTexts.h)
};

int RunDictExtract(const DictExtractOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

#pragma once
// `formwright-cli totext|tobinary --in-place DIR_OR_MASK...`: every form of the other kind
// that the targets name is converted in place (same name, a backup as for convert, the
// batch's staged write); forms already of the target kind are left alone and counted.
// Text is written in the designer's layout with CR LF line ends.
//
// Exit codes: 0 when no file failed, 1 when some file failed, 2 on a usage error.

#include <iosfwd>
#include <string>
#include <vector>

#include "convert/TextForms.h"

namespace cli {

struct KindInPlaceOptions {
  std::vector<std::string> targets;  // files, directories (all *.dfm) or "folder/mask"
  bool inPlace = false;
  bool subdirs = false;
  bool noBackup = false;
  int jobs = 0;  // 0: one per core
  bool dryRun = false;
  bool quiet = false;
};

// Whether the command line asks for the in-place form: --in-place, a folder or a mask among
// the targets, several targets, or an option only that form knows.
bool WantsInPlace(const KindInPlaceOptions& options);

// `target` is TFormKind::Text or TFormKind::Binary; `command` names it in messages.
int RunKindInPlace(const KindInPlaceOptions& options, TFormKind target, const std::string& command,
                   std::ostream& out, std::ostream& err);

}  // namespace cli

// A dictionary brought up to date with `formwright-cli dict import --update`: the window
// shows the new captions in its Language menu's languages.
//
// The shell test tests/cli/DictWorkflow.sh runs this test on the dictionaries it made with
// the real program (FORMWRIGHT_DICTIONARY: the file; FORMWRIGHT_CAPTIONS: lines
// "language caption|component|caption", UTF-8). Run alone, it makes its own dictionary the
// same way through the commands' functions.

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Main.h"
#include "cli/DictImportCommand.h"
#include "localiser/Localiser.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/CodePage.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace controls;
using apptest::AppTest;

class CommandLineDictionary : public AppTest {
 protected:
  // A German and French csv (UTF-8), imported, then an edited one imported with --update.
  std::string MakeDictionary() {
    std::string file = t.file("made.lgf");
    auto import = [&](const std::string& csv, bool update, const std::string& summary) {
      cli::DictImportOptions o;
      o.file = file;
      o.inputs = {t.write(update ? "edited.csv" : "first.csv", csv)};
      o.create = !update;
      o.update = update;
      std::ostringstream out, err;
      EXPECT_EQ(cli::RunDictImport(o, out, err), 0) << err.str();
      EXPECT_EQ(out.str(), file + ": " + summary + "\n");
    };
    import(
        "English,\"German\ncaption: Deutsch\",\"French\ncaption: Fran\xC3\xA7"
        "ais\"\n"
        "Directory for convert files form:,Verzeichnis:,R\xC3\xA9pertoire :\n"
        "&Add...,&Neu...,&Ajouter...\n",
        false, "2 entries added, 2 in all");
    import(
        "English,German,French\n"
        "&Add...,&Hinzuf\xC3\xBCgen...,\n"
        "&Delete,&L\xC3\xB6schen,&Supprimer\n",
        true, "1 added, 1 updated, 0 unchanged, 3 in all");
    return file;
  }
};

TEST_F(CommandLineDictionary, TheWindowShowsTheCaptionsAnUpdateBroughtIn) {
  const char* givenFile = std::getenv("FORMWRIGHT_DICTIONARY");
  const char* givenCaptions = std::getenv("FORMWRIGHT_CAPTIONS");
  std::string dictionary, captions;
  if (givenFile != nullptr && givenCaptions != nullptr) {
    dictionary = givenFile;
    captions = givenCaptions;
  } else {
    dictionary = MakeDictionary();
    captions =
        "Deutsch|lblDir|Verzeichnis:\n"
        "Deutsch|bbnAdd|&Hinzuf\xC3\xBCgen...\n"
        "Deutsch|bbnDelete|&L\xC3\xB6schen\n"
        "Fran\xC3\xA7"
        "ais|bbnAdd|&Ajouter...\n"
        "Fran\xC3\xA7"
        "ais|bbnDelete|&Supprimer\n";
  }
  std::filesystem::copy_file(dictionary, t.path() / "exe" / "Convert.lgf",
                             std::filesystem::copy_options::overwrite_existing);
  TfrmConverter* w = Start();
  std::istringstream lines(captions);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    const std::string language = line.substr(0, a), name = line.substr(a + 1, b - a - 1),
                      caption = line.substr(b + 1);
    TMenuItem* item = nullptr;
    for (int i = 0; i < w->mmiLanguage->Count() && item == nullptr; ++i)
      if (rtl::AnsiToUtf8(w->mmiLanguage->Items(i)->Caption()) == language) item = w->mmiLanguage->Items(i);
    ASSERT_NE(item, nullptr) << "no language " << language << " in the menu";
    w->LanguageClick(item);
    components::TComponent* c = w->FindComponent(name);
    ASSERT_NE(c, nullptr) << name;
    std::string shown;
    if (auto* control = dynamic_cast<TControl*>(c))
      shown = control->Caption();
    else if (auto* menu = dynamic_cast<TMenuItem*>(c))
      shown = menu->Caption();
    EXPECT_EQ(rtl::AnsiToUtf8(shown), caption) << language << " " << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

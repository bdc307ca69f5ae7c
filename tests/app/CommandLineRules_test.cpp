// A rule added with `formwright-cli rules add` is, for the window, the rule it would have
// made from the same fields typed into its rule editor.

#include <sstream>

#include "app/Main.h"
#include "app/Options.h"
#include "cli/RulesCommand.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace controls;
using apptest::AppTest;

class CommandLineRules : public AppTest {};

bool SameRule(const TCharacterItem& a, const TCharacterItem& b) {
  return a.Title == b.Title && a.PropertyName == b.PropertyName && a.Checked == b.Checked &&
         a.IncludeSubString == b.IncludeSubString && a.Action == b.Action && a.Lines == b.Lines;
}

TEST_F(CommandLineRules, ARuleAddedThereShowsInTheWindowAsIfTyped) {
  struct Typed {
    const char *title, *property;
    bool substring, replace;
    const char* memo;        // the rule editor's lines
    const char* replaceArg;  // the same on the command line
  } cases[] = {
      {" Font to Tahoma ", " Font.Name ", false, true, "'Tahoma'\r\nFont.Height = -12",
       "Font.Name='Tahoma'\\nFont.Height = -12"},
      {"No explicit sizes", "Explicit", true, false, "", nullptr},
  };
  // The command line first, on the window's own settings file before its first start.
  for (const Typed& c : cases) {
    cli::RulesOptions o;
    o.action = cli::RulesOptions::Action::Add;
    o.title = c.title;
    o.substring = c.substring;
    if (c.replace)
      o.replace = c.replaceArg;
    else
      o.deleteName = c.property;
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunRules(o, out, err), 0) << err.str();
  }

  TfrmConverter* w = Start();
  ASSERT_EQ(CharactersList->Count(), 6);
  // Then the same fields typed into the rule editor.
  for (const Typed& c : cases) {
    backend().QueueModal([&c](TCustomForm& f) {
      auto& d = dynamic_cast<TfrmOptions&>(f);
      d.edtTitle->SetText(c.title);
      d.edtProperty->SetText(c.property);
      d.cbxSimple->SetChecked(c.substring);
      THeadlessBackend::Press(c.replace ? *d.rbnReplace : *d.rbnDelete);
      d.memValue->SetText(c.memo);
      THeadlessBackend::Press(*d.bbnOk);
    });
    THeadlessBackend::Press(*w->bbnAdd);
  }
  ASSERT_EQ(CharactersList->Count(), 8);
  const std::vector<std::string> rows = Rows(w);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(SameRule(*CharactersList->Items(4 + k), *CharactersList->Items(6 + k)));
    EXPECT_EQ(rows[static_cast<size_t>(4 + k)], rows[static_cast<size_t>(6 + k)]);
  }
  EXPECT_EQ(rows[4], "Font to Tahoma [x]");
  EXPECT_EQ(CharactersList->Items(4)->Lines, (std::vector<std::string>{"'Tahoma'", "Font.Height = -12"}));

  // Stored by the window and read back, they stay alike.
  w->Close();
  TCharactersList stored;
  ReadConfig(ConfigFileName, stored);
  ASSERT_EQ(stored.Count(), 8);
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRule(*stored.Items(4 + k), *stored.Items(6 + k))) << k;
}

}  // namespace

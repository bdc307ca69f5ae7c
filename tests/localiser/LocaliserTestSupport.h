#pragma once
// What the localiser tests share: a fixture that starts and ends the localisation unit
// around each test, with the program's folders and arguments pointed into a temporary
// folder; small component classes with translatable texts; and dictionaries built from
// tables.

#include <memory>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "platform/components/Component.h"
#include "tests/support/TestSupport.h"

namespace lrtest {

// A window: its own caption and hint are translated when its class is registered. Its
// owned components are its children in form files; two handlers can be bound by name.
class TTestWindow : public components::TComponent {
  FW_CLASS(TTestWindow)
 public:
  using components::TComponent::TComponent;
  std::string Caption;
  std::string Hint;
  void GetChildren(const std::function<void(components::TComponent*)>& proc,
                   components::TComponent* root) override;
  void LangAfter(rtl::TObject*, TLanguage*&, TLanguage*& NewLng) { applied.push_back(NewLng->Name); }
  void WordBefore(rtl::TObject*, TLanguage*, std::string&, bool&) {}
  std::vector<std::string> applied;
};

// A control with a caption and a hint.
class TTestLabel : public components::TComponent {
  FW_CLASS(TTestLabel)
 public:
  using components::TComponent::TComponent;
  std::string Caption;
  std::string Hint;
};

// A control with a hint and lines of text.
class TTestMemo : public components::TComponent {
  FW_CLASS(TTestMemo)
 public:
  using components::TComponent::TComponent;
  std::string Hint;
  rtl::TStringList* Lines() const { return FLines.get(); }
  void SetLines(const rtl::TStrings* v) { FLines->Assign(*v); }

 private:
  std::unique_ptr<rtl::TStringList> FLines = std::make_unique<rtl::TStringList>();
};

// A control whose "Font" is an object that is no string list.
class TTestFont : public components::TPersistent {
  FW_CLASS(TTestFont)
 public:
  std::string FontName = "Arial";
};
class TTestStyled : public components::TComponent {
  FW_CLASS(TTestStyled)
 public:
  using components::TComponent::TComponent;
  std::string Caption;
  TTestFont* Font() const { return FFont.get(); }
  void SetFont(TTestFont*) {}

 private:
  std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
};

// Registers the test classes with the properties a real window's classes have.
void RegisterTestClasses();

struct Column {
  std::string Name, Tag, Caption;
};
// Adds the columns, then one entry per row (one text per column, "" for none).
void FillDictionary(TItemSession& d, const std::vector<Column>& columns,
                    const std::vector<std::vector<std::string>>& rows);
// Registers name in DictionaryRegistry and fills its dictionary.
TItemSession& RegisterDictionary(const std::string& name, const std::vector<Column>& columns,
                                 const std::vector<std::vector<std::string>>& rows);

// Writes a dictionary file of these columns and rows with the storage code; returns path.
std::string WriteDictionaryFile(const std::string& path, const std::vector<Column>& columns,
                                const std::vector<std::vector<std::string>>& rows);

// English, French and German, and a handful of entries; "Save" has no German text.
std::vector<Column> ThreeLanguages();
std::vector<std::vector<std::string>> SampleRows();

class LocaliserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Restarts the unit with these program arguments (the switches are read at creation).
  void SetArguments(const std::vector<std::string>& args);

  fwtest::TempDir dir;
};

}  // namespace lrtest

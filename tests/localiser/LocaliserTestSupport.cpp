/*
 * Builds the surroundings in which the localiser tests run. SetUp redirects the program's folders
 * and arguments, starts the localisation unit and registers the component classes; TearDown ends
 * the unit and then drops the redirections. Dictionaries are made from column and row tables,
 * either inside DictionaryRegistry, where a TLingora finds them by file name, or in a local
 * session that is saved to disk. Registering one needs the unit to be running, since the registry
 * exists only then.
 */
#include "tests/localiser/LocaliserTestSupport.h"

#include <filesystem>

#include "localiser/DebugLog.h"
#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Program.h"

using components::TClassBuilder;
using components::TClassInfo;

namespace lrtest {

// The static is built on the first call and lives until the program ends, so the returned pointer
// stays valid and identical for each caller. The other StaticClass methods work the same way.
components::TClass TTestWindow::StaticClass() {
  static const TClassInfo info = TClassBuilder<TTestWindow>("TTestWindow", TComponent::StaticClass())
                                     .Property("Caption", &TTestWindow::Caption)
                                     .Property("Hint", &TTestWindow::Hint)
                                     .Method("LangAfter", &TTestWindow::LangAfter)
                                     .Method("WordBefore", &TTestWindow::WordBefore)
                                     .Build();
  return &info;
}

// Reports each owned component whatever root is passed, so form files nest them all inside the
// window.
void TTestWindow::GetChildren(const std::function<void(components::TComponent*)>& proc,
                              components::TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
}

components::TClass TTestLabel::StaticClass() {
  static const TClassInfo info = TClassBuilder<TTestLabel>("TTestLabel", TComponent::StaticClass())
                                     .Property("Caption", &TTestLabel::Caption)
                                     .Property("Hint", &TTestLabel::Hint)
                                     .Build();
  return &info;
}

components::TClass TTestMemo::StaticClass() {
  static const TClassInfo info = TClassBuilder<TTestMemo>("TTestMemo", TComponent::StaticClass())
                                     .Property("Hint", &TTestMemo::Hint)
                                     .Property("Lines", &TTestMemo::Lines, &TTestMemo::SetLines)
                                     .Build();
  return &info;
}

components::TClass TTestFont::StaticClass() {
  static const TClassInfo info = TClassBuilder<TTestFont>("TTestFont", TPersistent::StaticClass())
                                     .Property("FontName", &TTestFont::FontName)
                                     .Build();
  return &info;
}

components::TClass TTestStyled::StaticClass() {
  static const TClassInfo info = TClassBuilder<TTestStyled>("TTestStyled", TComponent::StaticClass())
                                     .Property("Caption", &TTestStyled::Caption)
                                     .Property("Font", &TTestStyled::Font, &TTestStyled::SetFont)
                                     .Build();
  return &info;
}

void RegisterTestClasses() {
  components::RegisterClasses(
      {TTestWindow::StaticClass(), TTestLabel::StaticClass(), TTestMemo::StaticClass()});
  // These names are the ones given to Property in each StaticClass. Font of TTestStyled is
  // published there but not listed here, so only its Caption is registered for translation.
  RegisterTranslatable(TTestWindow::StaticClass(), {"Caption", "Hint"});
  RegisterTranslatable(TTestLabel::StaticClass(), {"Caption", "Hint"});
  RegisterTranslatable(TTestMemo::StaticClass(), {"Hint", "Lines"});
  RegisterTranslatable(TTestStyled::StaticClass(), {"Caption"});
}

// Position is the only link between a text and its language: the second text of a row belongs to
// the second column, so rows must follow the column order.
void FillDictionary(TItemSession& d, const std::vector<Column>& columns,
                    const std::vector<std::vector<std::string>>& rows) {
  for (const Column& c : columns) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = c.Name;
    lang->Tag = c.Tag;
    lang->Caption = c.Caption;
    d.AddLanguage(lang);
  }
  for (const auto& row : rows) {
    TLanguageWord texts;
    for (const std::string& t : row) texts.Add(t);
    d.AddEntry(texts);
  }
}

// The result refers to the registry's own object, not a copy, so it must not be used after
// ExitLocalisationUnit.
TItemSession& RegisterDictionary(const std::string& name, const std::vector<Column>& columns,
                                 const std::vector<std::vector<std::string>>& rows) {
  int p = DictionaryRegistry->RegisterFile(name);
  TItemSession& d = *DictionaryRegistry->DictionaryAt(p);
  FillDictionary(d, columns, rows);
  return d;
}

std::string WriteDictionaryFile(const std::string& path, const std::vector<Column>& columns,
                                const std::vector<std::vector<std::string>>& rows) {
  TItemSession d;
  FillDictionary(d, columns, rows);
  d.SaveToFile(path);
  return path;
}

std::vector<Column> ThreeLanguages() {
  return {{"English", "EN", "English"}, {"French", "FR", "Francais"}, {"German", "DE", "Deutsch"}};
}

std::vector<std::vector<std::string>> SampleRows() {
  return {{"Open", "Ouvrir", "Offnen"},
          {"Close", "Fermer", "Schliessen"},
          {"Save", "Enregistrer", ""},
          {"Main window", "Fenetre principale", "Hauptfenster"},
          {"First line", "Premiere ligne", "Erste Zeile"},
          {"Second line", "Deuxieme ligne", "Zweite Zeile"}};
}

// The overrides come first, so that neither the unit nor a TLingora created later looks into the
// real folders or command line.
void LocaliserTest::SetUp() {
  std::filesystem::create_directories(dir.file("bin"));
  rtl::OverrideExecutableFolder(dir.file("bin"));
  rtl::OverrideUserConfigFolder(dir.file("user"));
  rtl::OverrideProgramArguments({});
  StartLocalisationUnit();
  RegisterTestClasses();
}

// A test may already have ended the unit itself, so ExitLocalisationUnit has to accept a second
// call.
void LocaliserTest::TearDown() {
  ExitLocalisationUnit();
  rtl::ClearProgramOverrides();
}

void LocaliserTest::SetArguments(const std::vector<std::string>& args) {
  rtl::OverrideProgramArguments(args);
}

}  // namespace lrtest

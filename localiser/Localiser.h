#pragma once
// TLingora: the localiser component. One sits on each window that is translated, owned by
// the window. Its FileName names the dictionary (loaded once per name and shared through
// DictionaryRegistry); a language switch translates the window's own registered
// properties from whatever they show, captures the listed components' initial texts as
// dictionary entries on the first switch, and sets the listed components from those
// entries in the new language. Loose texts built in code go through TranslateString.
//
// Bodies live in:
//   Localiser.cpp          creation, settings, loading, the switch, the component list;
//   LocaliserTranslate.cpp translation of single texts;
//   LocaliserFormPass.cpp  the window pass: own properties, capture, application;
//   DebugMode.cpp          the debug report and dialog.

#include <memory>
#include <string>
#include <vector>

#include "localiser/DesignerBase.h"
#include "localiser/DictionaryModel.h"
#include "localiser/DictionaryRegistry.h"
#include "localiser/TranslatableClasses.h"
#include "platform/components/Component.h"
#include "platform/components/Events.h"

class TItemSession;

// Sender, the language switched from (before the first switch: the main language), the
// column to switch to (a handler may substitute another) and whether to switch at all.
using TLangEventBefore = components::TEvent<rtl::TObject*, TLanguage*, TLanguage*&, bool&>;
// Sender, the language just left and the one just applied.
using TLangEventAfter = components::TEvent<rtl::TObject*, TLanguage*&, TLanguage*&>;
// Sender (the component the text belongs to), the target language, the word to look up
// (a handler may change it) and whether to translate at all.
using TWordEventBefore = components::TEvent<rtl::TObject*, TLanguage*, std::string&, bool&>;
// Sender, the target language, the word, its translation and the outcome; the last two
// as a handler leaves them are the result.
using TWordEventAfter =
    components::TEvent<rtl::TObject*, TLanguage*, std::string&, std::string&, TStatusTranslate&>;

using TPropList = std::vector<const components::TPropInfo*>;

class TLingora : public components::TComponent, private TDictionaryListener {
  FW_CLASS(TLingora)
 public:
  // Reads the debug switches from the program arguments and the "Not translate" section
  // of "lredit.ini".
  explicit TLingora(components::TComponent* AOwner);
  ~TLingora() override;

  void Notification(components::TComponent* AComponent, components::TOperation Operation) override;
  void DefineProperties(components::TFiler& Filer) override;

  // ---- settings and the language switch ----
  void SetFileName(const std::string& Value);
  // Outside design and loading only the main language changes (see the .cpp).
  void SetMainLanguage(const TLanguage* Lang);
  void SetLangMainName(const std::string& Value);
  void SetLangMainNumber(int Value);
  void SetPreviousLanguage(const TLanguage* Lang);
  void ChangeLanguage(TLanguage* NewLng);
  void SetLanguageByName(const std::string& Name);
  void SetLanguageByIndex(int Index);
  void SetAllFind(bool Value);
  std::string GetComponentName(int Index);
  void SetComponentName(int Index, const std::string& Name);
  void CheckComponents(components::TComponent* Root);
  TListComponents* GetListComponents() const;
  // Takes over the names of Value (not its captures); the caller keeps Value.
  void SetListComponents(const TListComponents* Value);
  void SetDesignerLR(TCustomDesignerLR* Value);

  // ---- debug mode ----
  TLanguageItem* ReportWord(components::TComponent* Owner, components::TComponent* Component,
                            const std::string& Value, const std::string& PropName, int ItemIndex,
                            TLanguageItem* Item, TLanguageList* Langs);
  TLanguageItem* AskWord(components::TComponent* Owner, components::TComponent* Component,
                         const TLanguageWord& Words, const std::string& PropName, int ItemIndex,
                         TLanguageList* Langs);

  // ---- the window pass ----
  void CaptureComponent(components::TComponent* Owner, components::TComponent* Component, int ListIndex);
  void CaptureProperties(components::TComponent* Owner, components::TComponent* Component,
                         const TPropList& Props, const TRegObj& Reg, TComponentCapture& Capture);
  void ApplyLanguage(TLanguage* Lang);
  void ApplyComponent(components::TComponent* Component, int ListIndex, TLanguage* Lang);
  void ApplyProperties(components::TComponent* Component, const TPropList& Props, TComponentCapture& Capture,
                       TLanguage* Lang);
  void CapturedText(const TPropertyItems& Items, int Index, TLanguage* Lang, TStatusTranslate& Status,
                    std::string& Text);
  TLanguageItem* FindItem(components::TComponent* Owner, components::TComponent* Component,
                          const std::string& FileName, const std::string& Value, const std::string& PropName,
                          int ItemIndex);
  void TranslateProperties(components::TObject* Instance, const TPropList& Props, const TRegObj& Reg,
                           TLanguage* Lang);

  // ---- the dictionary ----
  void LoadDictionary();
  void ReleaseDictionary(const std::string& FileName);

  // ---- single texts (Owner and Component only say where the text comes from) ----
  void TranslateString(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                       TStatusTranslate& Status, std::string& Translation);
  void TranslateFromMain(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                         TStatusTranslate& Status, TLanguage* TargetLang, std::string& Translation);
  void TranslateFromTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                       TStatusTranslate& Status, TLanguage* SourceLang, TLanguage* TargetLang,
                       std::string& Translation);
  void TranslateFromMainTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                           TStatusTranslate& Status, const std::string& TargetName, std::string& Translation);
  void TranslateBetween(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                        TStatusTranslate& Status, const std::string& SourceName,
                        const std::string& TargetName, std::string& Translation);
  void TranslateObject(components::TObject* Instance, TLanguage* Lang);
  void TranslateText(rtl::TObject* Instance, std::string& Text, TLanguage* Lang);
  void TranslateStrings(rtl::TStrings& Strings, TLanguage* Lang);

  // Convenience for code that ignores the outcome: the text in the current language.
  std::string TranslateString(const std::string& Word);

  // ---- readers of the state ----
  const std::string& FileName() const { return FFileName; }
  const std::string& LangMainName() const { return FLangMainName; }
  int LangMainNumber() const { return FLangMainNumber; }
  bool AllFind() const { return FAllFind; }
  TCustomDesignerLR* DesignerLR() const { return FDesignerLR; }
  TLanguage* MainLanguage() const { return FMainLanguage.get(); }
  TLanguage* CurrentLanguage() const { return FCurrentLanguage.get(); }
  TLanguage* PreviousLanguage() const { return FPreviousLanguage.get(); }
  const std::string& CurrentLangName() const { return FCurrentLangName; }
  int CurrentLangNumber() const { return FCurrentLangNumber; }
  bool CapturePending() const { return FCapturePending; }
  int StatisticsIndex() const { return FStatisticsIndex; }
  const rtl::TStringList& NotTranslateList() const { return *FNotTranslateList; }

 private:
  void DictionaryReleasing(TItemSession* Dictionary) override;
  // The dictionary registered under FileName, or null.
  TItemSession* OwnDictionary() const;
  void ReadNotTranslateList();
  void ReadDebugSwitches();
  // One step of AllFind for TranslateFromTo.
  void FindInAllDictionaries(rtl::TObject* Owner, rtl::TObject* Component, const std::string& Word,
                             TStatusTranslate& Status, const TLanguage& SourceLang,
                             const TLanguage& TargetLang, std::string& Translation);
  std::vector<std::string> ReportOrigin(components::TComponent* Owner, components::TComponent* Component,
                                        const std::string& PropName, int ItemIndex) const;

  // ---- fields, in their fixed order; the switches and events are open to the program ----
  // Statistics are not offered: StatisticsMode stays false (see ARCHITECTURE.md).
  bool FStatisticsMode = false;
  int FStatisticsIndex = -1;

 public:
  bool DebugLog = false;     // from the program arguments
  bool DebugDialog = false;  // from the program arguments; cleared by "I&gn. all"
  bool TranslateForm = true;

 private:
  std::string FFileName;
  std::string FLangMainName;
  int FLangMainNumber = -1;
  std::unique_ptr<TLanguage> FMainLanguage;
  std::unique_ptr<TLanguage> FCurrentLanguage;
  std::string FCurrentLangName;
  int FCurrentLangNumber = 0;
  std::unique_ptr<TLanguage> FPreviousLanguage;
  bool FAllFind = false;
  std::unique_ptr<TListComponents> FListComponents;
  std::unique_ptr<rtl::TStringList> FNotTranslateList;
  bool FCapturePending = true;
  TCustomDesignerLR* FDesignerLR = nullptr;

 public:
  TLangEventAfter OnLangChangeAfter;
  TLangEventBefore OnLangChangeBefore;
  TWordEventAfter OnWordTranslateAfter;
  TWordEventBefore OnWordTranslateBefore;
};

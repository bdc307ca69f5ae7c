#pragma once
// TLingora: the localiser component. One sits on each window that is translated, owned by
// the window. Its FileName names the dictionary (loaded once per name and shared through
// DictionaryRegistry); a language switch translates the window's own registered
// properties from whatever they show, captures the listed components' initial texts as
// dictionary entries on the first switch, and sets the listed components from those
// entries in the new language. Loose texts built in code go through TranslateString.
//
// The operations are virtual and keep a fixed order (numbered below). Bodies live in:
//   Localiser.cpp          creation, settings, loading, the switch, the component list;
//   LocaliserTranslate.cpp translation of single texts;
//   LocaliserFormPass.cpp  the window pass: own properties, capture, application;
//   DebugMode.cpp          the debug report and dialog.

#include <memory>
#include <string>
#include <vector>

#include "localiser/TranslatableClasses.h"
#include "localiser/DesignerBase.h"
#include "localiser/DictionaryModel.h"
#include "localiser/DictionaryRegistry.h"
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
  /* 1 */ virtual void SetFileName(const std::string& Value);
  // Outside design and loading only the main language changes (see the .cpp).
  /* 2 */ virtual void SetMainLanguage(const TLanguage* Lang);
  /* 3 */ virtual void SetLangMainName(const std::string& Value);
  /* 4 */ virtual void SetLangMainNumber(int Value);
  /* 5 */ virtual void SetPreviousLanguage(const TLanguage* Lang);
  /* 6 */ virtual void ChangeLanguage(TLanguage* NewLng);
  /* 7 */ virtual void SetLanguageByName(const std::string& Name);
  /* 8 */ virtual void SetLanguageByIndex(int Index);
  /* 9 */ virtual void SetAllFind(bool Value);
  /* 10 */ virtual std::string GetComponentName(int Index);
  /* 11 */ virtual void SetComponentName(int Index, const std::string& Name);
  /* 12 */ virtual void CheckComponents(components::TComponent* Root);
  /* 13 */ virtual TListComponents* GetListComponents() const;
  // Takes over the names of Value (not its captures); the caller keeps Value.
  /* 14 */ virtual void SetListComponents(const TListComponents* Value);
  /* 15 */ virtual void SetDesignerLR(TCustomDesignerLR* Value);

  // ---- debug mode ----
  /* 16 */ virtual TLanguageItem* ReportWord(components::TComponent* Owner, components::TComponent* Component,
                                             const std::string& Value, const std::string& PropName,
                                             int ItemIndex, TLanguageItem* Item, TLanguageList* Langs);
  /* 17 */ virtual TLanguageItem* AskWord(components::TComponent* Owner, components::TComponent* Component,
                                          const TLanguageWord& Words, const std::string& PropName,
                                          int ItemIndex, TLanguageList* Langs);

  // ---- the window pass ----
  /* 18 */ virtual void CaptureComponent(components::TComponent* Owner, components::TComponent* Component,
                                         int ListIndex);
  /* 19 */ virtual void CaptureProperties(components::TComponent* Owner, components::TComponent* Component,
                                          const TPropList& Props, const TRegObj& Reg,
                                          TComponentCapture& Capture);
  /* 20 */ virtual void ApplyLanguage(TLanguage* Lang);
  /* 21 */ virtual void ApplyComponent(components::TComponent* Component, int ListIndex, TLanguage* Lang);
  /* 22 */ virtual void ApplyProperties(components::TComponent* Component, const TPropList& Props,
                                        TComponentCapture& Capture, TLanguage* Lang);
  /* 23 */ virtual void CapturedText(const TPropertyItems& Items, int Index, TLanguage* Lang,
                                     TStatusTranslate& Status, std::string& Text);
  /* 24 */ virtual TLanguageItem* FindItem(components::TComponent* Owner, components::TComponent* Component,
                                           const std::string& FileName, const std::string& Value,
                                           const std::string& PropName, int ItemIndex);
  /* 25 */ virtual void TranslateProperties(components::TObject* Instance, const TPropList& Props,
                                            const TRegObj& Reg, TLanguage* Lang);

  // ---- the dictionary ----
  /* 26 */ virtual void LoadDictionary();
  /* 27 */ virtual void ReleaseDictionary(const std::string& FileName);

  // ---- single texts (Owner and Component only say where the text comes from) ----
  /* 28 */ virtual void TranslateString(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                        TStatusTranslate& Status, std::string& Translation);
  /* 29 */ virtual void TranslateFromMain(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                          TStatusTranslate& Status, TLanguage* TargetLang,
                                          std::string& Translation);
  /* 30 */ virtual void TranslateFromTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                        TStatusTranslate& Status, TLanguage* SourceLang,
                                        TLanguage* TargetLang, std::string& Translation);
  /* 31 */ virtual void TranslateFromMainTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                            TStatusTranslate& Status, const std::string& TargetName,
                                            std::string& Translation);
  /* 32 */ virtual void TranslateBetween(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                         TStatusTranslate& Status, const std::string& SourceName,
                                         const std::string& TargetName, std::string& Translation);
  /* 33 */ virtual void TranslateObject(components::TObject* Instance, TLanguage* Lang);
  /* 34 */ virtual void TranslateText(rtl::TObject* Instance, std::string& Text, TLanguage* Lang);
  /* 35 */ virtual void TranslateStrings(rtl::TStrings& Strings, TLanguage* Lang);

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

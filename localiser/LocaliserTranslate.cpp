// Translation of single texts: the word events around the dictionary's TranslateWord, the
// two-step route through the main language, and the search of all registered
// dictionaries.

#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The column of a dictionary whose name equals name ignoring case, or null.
TLanguage* ColumnNamed(TItemSession& dictionary, const std::string& name) {
  TLanguageList* langs = dictionary.GetLanguages();
  int i = langs->IndexOf(name);
  return i == -1 ? nullptr : langs->Language(i);
}

}  // namespace

void TLingora::TranslateFromTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                               TStatusTranslate& Status, TLanguage* SourceLang, TLanguage* TargetLang,
                               std::string& Translation) {
  const std::string passed = Word;
  Translation = passed;
  bool canTranslate = true;
  if (OnWordTranslateBefore) OnWordTranslateBefore(Component, TargetLang, Word, canTranslate);
  if (!canTranslate) return;

  std::string t = Word;
  TItemSession* own = OwnDictionary();
  if (own && !TrimBlanks(FFileName).empty() && SourceLang && TargetLang)
    own->TranslateWord(Owner, Component, Word, Status, *SourceLang, *TargetLang, t);
  if (FAllFind && Status == stNotTranslated && SourceLang && TargetLang && DictionaryRegistry)
    FindInAllDictionaries(Owner, Component, Word, Status, *SourceLang, *TargetLang, t);

  if (OnWordTranslateAfter) {
    std::string word = Word;  // a change here has no effect
    OnWordTranslateAfter(Component, TargetLang, word, t, Status);
  }
  Translation = t;
}

// Registry order, the own dictionary included. A dictionary takes part when its source
// column holds a word beginning with Word; the walk stops at the first one that
// translates it. Each dictionary is asked with its own columns of the same names, so that
// dictionaries whose columns stand in another order still answer correctly; one lacking
// either column cannot answer and is passed over. stOtherDictionary is set only for a
// real translation, since consumers take it as one.
void TLingora::FindInAllDictionaries(rtl::TObject* Owner, rtl::TObject* Component, const std::string& Word,
                                     TStatusTranslate& Status, const TLanguage& SourceLang,
                                     const TLanguage& TargetLang, std::string& Translation) {
  TItemSession* own = OwnDictionary();
  for (int i = 0; i < DictionaryRegistry->Count(); ++i) {
    TItemSession* d = DictionaryRegistry->DictionaryAt(i);
    if (!d) continue;
    const TLanguage* source = d == own ? &SourceLang : ColumnNamed(*d, SourceLang.Name);
    const TLanguage* target = d == own ? &TargetLang : ColumnNamed(*d, TargetLang.Name);
    if (!source || !target) continue;
    if (d->Search(Word, false, false, *source, *source) == -1) continue;
    TStatusTranslate st = stNotTranslated;
    std::string t = Word;
    d->TranslateWord(Owner, Component, Word, st, *source, *target, t);
    if (st == stTranslated) {
      Translation = t;
      Status = d == own ? stTranslated : stOtherDictionary;
      return;
    }
  }
}

void TLingora::TranslateFromMain(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                 TStatusTranslate& Status, TLanguage* TargetLang, std::string& Translation) {
  TranslateFromTo(Owner, Component, std::move(Word), Status, FMainLanguage.get(), TargetLang, Translation);
}

void TLingora::TranslateString(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                               TStatusTranslate& Status, std::string& Translation) {
  // A text still shown in the language of the previous switch goes back to the main
  // language first, then forward into the current one.
  std::string inMain;
  TranslateFromTo(Owner, Component, std::move(Word), Status, FPreviousLanguage.get(), FMainLanguage.get(),
                  inMain);
  std::string inCurrent;
  TranslateFromMain(Owner, Component, inMain, Status, FCurrentLanguage.get(), inCurrent);
  Translation = inCurrent;
}

std::string TLingora::TranslateString(const std::string& Word) {
  TStatusTranslate status = stNotTranslated;
  std::string translation;
  TranslateString(nullptr, nullptr, Word, status, translation);
  return translation;
}

void TLingora::TranslateFromMainTo(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                   TStatusTranslate& Status, const std::string& TargetName,
                                   std::string& Translation) {
  TranslateBetween(Owner, Component, std::move(Word), Status, FMainLanguage->Name, TargetName, Translation);
}

void TLingora::TranslateBetween(rtl::TObject* Owner, rtl::TObject* Component, std::string Word,
                                TStatusTranslate& Status, const std::string& SourceName,
                                const std::string& TargetName, std::string& Translation) {
  Translation = Word;
  TItemSession* d = OwnDictionary();
  if (!d) return;
  TLanguageList* langs = d->GetLanguages();
  for (const std::string* name : {&SourceName, &TargetName})
    if (!langs->Exists(*name))
      throw ELangException(rtl::Format("Language not registration.\r\nThis is %s", {*name}));
  // Found without regard to case above, taken only when the case matches as well.
  TLanguage* source = nullptr;
  TLanguage* target = nullptr;
  for (int i = 0; i < langs->Count(); ++i) {
    TLanguage* l = langs->Language(i);
    if (!source && l->Name == SourceName) source = l;
    if (!target && l->Name == TargetName) target = l;
  }
  if (source && target)
    TranslateFromTo(Owner, Component, std::move(Word), Status, source, target, Translation);
}

// The window pass of a language switch: the window's own registered properties are
// translated as texts (from whatever they show); the listed components' texts are looked
// up once, on the first switch, and from then on set from the entries found.

#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "platform/rtl/SysUtils.h"

using components::TComponent;
using components::TPropInfo;
using components::TPropKind;

namespace {

bool IsClassKind(const TPropInfo& p) {
  return p.Kind == TPropKind::Strings || p.Kind == TPropKind::Persistent || p.Kind == TPropKind::Component;
}

// The string list a class-kind property holds, or null when its value is none or no list.
rtl::TStrings* StringsValue(const TPropInfo& p, const components::TObject& obj) {
  if (p.Kind == TPropKind::Strings) return p.GetStrings ? p.GetStrings(obj) : nullptr;
  components::TObject* value = p.GetObj ? p.GetObj(obj) : nullptr;
  return dynamic_cast<rtl::TStrings*>(value);
}

// A registered property with both a reader and a writer, of a kind the pass handles.
bool Translatable(const TPropInfo& p, const TRegObj& reg) {
  return reg.PropNames->IndexOf(p.Name) != -1 && p.HasReader() && p.HasWriter() &&
         (p.Kind == TPropKind::String || IsClassKind(p));
}

[[noreturn]] void NotStrings(const TPropInfo& p) {
  throw ELangException(rtl::Format("Property is not strings : %s", {p.Name}));
}

}  // namespace

// ---- the window's own properties ----

void TLingora::TranslateObject(components::TObject* Instance, TLanguage* Lang) {
  int r = FindRegistration(Instance);
  if (r == -1) return;
  const TPropList& props = Instance->ClassType()->Properties();
  if (props.empty()) return;
  TranslateProperties(Instance, props, *ClassRegistry->Registration(r), Lang);
}

void TLingora::TranslateProperties(components::TObject* Instance, const TPropList& Props, const TRegObj& Reg,
                                   TLanguage* Lang) {
  for (const TPropInfo* p : Props) {
    if (!Translatable(*p, Reg)) continue;
    if (p->Kind == TPropKind::String) {
      std::string text = p->GetStr(*Instance);
      TranslateText(Instance, text, Lang);
      p->SetStr(*Instance, text);
    } else if (rtl::TStrings* lines = StringsValue(*p, *Instance)) {
      TranslateStrings(*lines, Lang);
    }
  }
}

void TLingora::TranslateText(rtl::TObject* Instance, std::string& Text, TLanguage*) {
  // Always into the current language: during a switch that is the language passed.
  TStatusTranslate status = stNotTranslated;
  std::string result;
  TranslateString(nullptr, Instance, Text, status, result);
  Text = result;
}

void TLingora::TranslateStrings(rtl::TStrings& Strings, TLanguage* Lang) {
  const int count = Strings.Count();
  for (int i = 0; i < count; ++i) {
    std::string s = Strings.Strings(i);
    TranslateText(&Strings, s, Lang);
    try {
      Strings.SetStrings(i, s);
    } catch (const rtl::Exception&) {
      return;  // a list that refuses the line (sorted, shortened) keeps the rest as it is
    }
  }
}

// ---- the capture ----

void TLingora::CaptureComponent(TComponent* Owner, TComponent* Component, int ListIndex) {
  int r = FindRegistration(Component);
  if (r == -1) return;
  // A capture left by a switch that failed half-way is replaced (and released).
  auto capture = std::make_unique<TComponentCapture>();
  TComponentCapture* held = capture.get();
  FListComponents->SetObjects(ListIndex, capture.release());
  const TPropList& props = Component->ClassType()->Properties();
  if (props.empty()) return;
  CaptureProperties(Owner, Component, props, *ClassRegistry->Registration(r), *held);
}

void TLingora::CaptureProperties(TComponent* Owner, TComponent* Component, const TPropList& Props,
                                 const TRegObj& Reg, TComponentCapture& Capture) {
  for (const TPropInfo* p : Props) {
    if (!Translatable(*p, Reg)) continue;
    if (p->Kind == TPropKind::String) {
      auto items = std::make_unique<TPropertyItems>();
      TPropertyItems* held = items.get();
      Capture.AddItems(p->Name, std::move(items));
      const std::string value = p->GetStr(*Component);
      TLanguageItem* e = FindItem(Owner, Component, FFileName, value, p->Name, -1);
      held->AddObject("0", e);
    } else {
      rtl::TStrings* lines = StringsValue(*p, *Component);
      if (!lines) NotStrings(*p);
      auto items = std::make_unique<TPropertyItems>();
      for (int j = 0; j < lines->Count(); ++j) {
        TLanguageItem* e = FindItem(Owner, Component, FFileName, lines->Strings(j), p->Name, j);
        items->AddObject(rtl::IntToStr(items->Count()), e);
      }
      Capture.AddItems(p->Name, std::move(items));
    }
  }
}

TLanguageItem* TLingora::FindItem(TComponent* Owner, TComponent* Component, const std::string& FileName,
                                  const std::string& Value, const std::string& PropName, int ItemIndex) {
  if (Value.empty() || !DictionaryRegistry) return nullptr;
  TItemSession* d = DictionaryRegistry->FindDictionary(FileName);
  TLanguageList* langs = d ? d->GetLanguages() : nullptr;
  TLanguageItem* e = d ? d->FindEntry(Value, *FMainLanguage) : nullptr;

  if (FAllFind && !e) {
    for (int i = 0; i < DictionaryRegistry->Count(); ++i) {
      TItemSession* other = DictionaryRegistry->DictionaryAt(i);
      if (!other) continue;
      langs = other->GetLanguages();
      // Asked through its own column of the main language's name (which may stand at
      // another position there); without one it raises, as the own dictionary would.
      int c = langs->IndexOf(FMainLanguage->Name);
      e = other->FindEntry(Value, c == -1 ? *FMainLanguage : *langs->Language(c));
      if (e) {
        d = other;
        break;
      }
    }
  }

  if (!DebugLog && !DebugDialog) return e;
  if (!langs) return e;  // no dictionary at all: nothing to report on
  if (!e) {
    TLanguageItem* r = ReportWord(Owner, Component, Value, PropName, ItemIndex, nullptr, langs);
    return r;
  }
  TLanguageList* columns = d->GetLanguages();
  for (int i = 0; i < columns->Count(); ++i) {
    TLanguage* l = columns->Language(i);
    if (e->PositionIn(*l) == -1 && l->Name != "STATISTICS") {
      TLanguageItem* r = ReportWord(Owner, Component, Value, PropName, ItemIndex, e, columns);
      return r ? r : e;
    }
  }
  return e;
}

// ---- applying a language from the capture ----

void TLingora::ApplyLanguage(TLanguage* Lang) {
  TComponent* owner = Owner();
  if (!owner) return;
  const int count = FListComponents->Count();
  for (int i = 0; i < count && i < FListComponents->Count(); ++i) {
    TComponent* c = owner->FindComponent(FListComponents->Strings(i));
    if (c && FindRegistration(c) != -1 && FListComponents->Capture(i)) ApplyComponent(c, i, Lang);
  }
}

void TLingora::ApplyComponent(TComponent* Component, int ListIndex, TLanguage* Lang) {
  const TPropList& props = Component->ClassType()->Properties();
  if (props.empty()) return;
  TComponentCapture* capture = FListComponents->Capture(ListIndex);
  if (capture) ApplyProperties(Component, props, *capture, Lang);
}

void TLingora::ApplyProperties(TComponent* Component, const TPropList& Props, TComponentCapture& Capture,
                               TLanguage* Lang) {
  for (const TPropInfo* p : Props) {
    int row = Capture.IndexOf(p->Name);
    if (row == -1 || !p->HasReader() || !p->HasWriter()) continue;
    const TPropertyItems* items = Capture.Items(row);
    if (!items) continue;
    TStatusTranslate status = stNotTranslated;
    std::string text;
    if (p->Kind == TPropKind::String) {
      CapturedText(*items, 0, Lang, status, text);
      if (status != stNotTranslated) p->SetStr(*Component, text);
    } else if (IsClassKind(*p)) {
      rtl::TStrings* lines = StringsValue(*p, *Component);
      if (!lines) NotStrings(*p);
      const int count = lines->Count();
      try {
        for (int k = 0; k < count; ++k) {
          if (k >= items->Count()) continue;  // added after the capture: never translated
          CapturedText(*items, k, Lang, status, text);
          if (status != stNotTranslated) lines->SetStrings(k, text);
        }
      } catch (const rtl::Exception&) {
        // A list that refuses a line keeps its remaining lines as they are.
      }
    }
  }
}

void TLingora::CapturedText(const TPropertyItems& Items, int Index, TLanguage* Lang, TStatusTranslate& Status,
                            std::string& Text) {
  Status = stNotTranslated;
  Text.clear();
  TLanguageItem* e = Items.Item(Index);
  if (!e || !Lang) return;
  // An entry found in another dictionary (AllFind) is read through that dictionary's own
  // column of the language's name, which may stand at another position there.
  const TLanguage* column = Lang;
  if (e->Dictionary) {
    TLanguageList* langs = e->Dictionary->GetLanguages();
    int i = langs->IndexOf(Lang->Name);
    column = i == -1 ? nullptr : langs->Language(i);
  }
  if (column && e->PositionIn(*column) != -1) {
    e->GetText(*column, Text);
    Status = stTranslated;
  }
}

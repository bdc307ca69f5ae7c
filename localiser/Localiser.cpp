#include "localiser/Localiser.h"

#include "localiser/Dictionary.h"
#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/SysUtils.h"

using components::TComponent;

components::TClass TLingora::StaticClass() {
  // Declaration order is the order of the form file: the main-language settings come
  // before FileName, so a stored file name loads with them in place.
  static const components::TClassInfo info =
      components::TClassBuilder<TLingora>("TLingora", TComponent::StaticClass())
          .Property("LangMainName", &TLingora::LangMainName, &TLingora::SetLangMainName)
          .Property("LangMainNumber", &TLingora::LangMainNumber, &TLingora::SetLangMainNumber)
          .Property("AllFind", &TLingora::AllFind, &TLingora::SetAllFind)
          .Property("FileName", &TLingora::FileName, &TLingora::SetFileName)
          // Published as a persistent object so that its own property hook decides how it
          // is stored ("ListComponents.OneComponent").
          .Property(
              "ListComponents",
              [](const TLingora& l) -> components::TPersistent* { return l.GetListComponents(); },
              [](TLingora& l, components::TPersistent* v) {
                auto* list = dynamic_cast<TListComponents*>(v);
                if (v && !list)
                  throw rtl::EConvertError("Cannot assign a " + v->ClassName() + " to a TListComponents");
                l.SetListComponents(list);
              })
          .Property("DesignerLR", &TLingora::DesignerLR, &TLingora::SetDesignerLR)
          .Property("TranslateForm", &TLingora::TranslateForm)
          .Property("OnLangChangeAfter", &TLingora::OnLangChangeAfter)
          .Property("OnLangChangeBefore", &TLingora::OnLangChangeBefore)
          .Property("OnWordTranslateAfter", &TLingora::OnWordTranslateAfter)
          .Property("OnWordTranslateBefore", &TLingora::OnWordTranslateBefore)
          .Build();
  return &info;
}

TLingora::TLingora(TComponent* AOwner)
    : TComponent(AOwner),
      FMainLanguage(std::make_unique<TLanguage>()),
      FCurrentLanguage(std::make_unique<TLanguage>()),
      FPreviousLanguage(std::make_unique<TLanguage>()),
      FListComponents(std::make_unique<TListComponents>()),
      FNotTranslateList(std::make_unique<rtl::TStringList>()) {
  ReadNotTranslateList();
  ReadDebugSwitches();
  if (DictionaryRegistry) DictionaryRegistry->AddListener(this);
}

TLingora::~TLingora() {
  Destroying();
  if (DictionaryRegistry) DictionaryRegistry->RemoveListener(this);
  // The list releases the captures it carries; the entries they point to stay with their
  // dictionary, and the dictionary stays registered for other localisers.
}

void TLingora::ReadDebugSwitches() {
  DebugLog = false;
  DebugDialog = false;
  for (int i = 1; i <= rtl::ParamCount(); ++i) {
    const std::string arg = rtl::UpperCase(rtl::ParamStr(i));
    if (arg == "-LRDEBUG") DebugLog = true;
    if (arg == DebugDialogSwitch) DebugDialog = true;
  }
}

void TLingora::ReadNotTranslateList() {
  // Nothing consults the list; it is kept for editors of the dictionary. Its file is
  // optional: the per-user one when it exists, else the one beside the executable.
  FNotTranslateList->Clear();
  const std::string name = rtl::ReadPathBesideExecutable("lredit.ini");
  if (!rtl::FileExists(name)) return;
  rtl::TIniFile ini(name);
  rtl::TStringList lines;
  ini.ReadSectionValues("Not translate", lines);
  for (int i = 0; i < lines.Count(); ++i) FNotTranslateList->Add(lines.ValueFromIndex(i));
}

TItemSession* TLingora::OwnDictionary() const {
  return DictionaryRegistry ? DictionaryRegistry->FindDictionary(FFileName) : nullptr;
}

// ---- settings ----

void TLingora::SetFileName(const std::string& Value) {
  if (Value == FFileName) return;
  FFileName = Value;
  if (!FFileName.empty() && !ComponentState().Contains(components::csDesigning)) LoadDictionary();
}

void TLingora::SetMainLanguage(const TLanguage* Lang) {
  if (!Lang || Lang == FMainLanguage.get()) return;
  FMainLanguage->Assign(*Lang);
  // While designed or loaded the window shows the main language, so the other two follow.
  // Later the window may show another language: current and previous stay as they are, so
  // texts shown now still translate from where they are.
  const components::TComponentState state = ComponentState();
  if (state.Contains(components::csDesigning) || state.Contains(components::csLoading)) {
    FCurrentLanguage->Assign(*FMainLanguage);
    FPreviousLanguage->Assign(*FMainLanguage);
  }
}

void TLingora::SetLangMainName(const std::string& Value) {
  if (Value == FLangMainName) return;
  FLangMainName = Value;
  if (!Value.empty()) FLangMainNumber = -1;
}

void TLingora::SetLangMainNumber(int Value) {
  if (Value == FLangMainNumber) return;
  FLangMainNumber = Value;
  if (Value != -1) FLangMainName.clear();
}

void TLingora::SetPreviousLanguage(const TLanguage* Lang) {
  if (Lang && Lang != FPreviousLanguage.get()) FPreviousLanguage->Assign(*Lang);
}

void TLingora::SetAllFind(bool Value) {
  FAllFind = Value;
}

// ---- loading ----

void TLingora::LoadDictionary() {
  if (!DictionaryRegistry) throw ELangException("Languages is absent in dictionary.");
  int p = DictionaryRegistry->RegisterFile(FFileName);
  if (p != -1) DictionaryRegistry->DictionaryAt(p)->LoadFromFile(FFileName);

  TItemSession* d = OwnDictionary();
  if (!d || d->GetLanguageCount() == 0) throw ELangException("Languages is absent in dictionary.");
  TLanguageList* langs = d->GetLanguages();

  // Work on a copy so that a failure leaves the three languages as they were.
  TLanguage main;
  main.Assign(*FMainLanguage);
  if (FLangMainName.empty() && FLangMainNumber == -1) main.Assign(*langs->Language(0));
  FStatisticsIndex = langs->IndexOf("STATISTICS");
  if (!FLangMainName.empty()) {
    if (!langs->Exists(FLangMainName))
      throw ELangException(rtl::Format("Languages not exist in dictionary:%s.", {FLangMainName}));
    main.Assign(*langs->Language(langs->IndexOf(FLangMainName)));
  }
  if (FLangMainNumber != -1) {
    if (!langs->IsValidIndex(FLangMainNumber))
      throw ELangException(
          rtl::Format("Languages not exist in dictionary:%s.", {rtl::IntToStr(FLangMainNumber)}));
    main.Assign(*langs->Language(FLangMainNumber));
  }
  FMainLanguage->Assign(main);
  FPreviousLanguage->Assign(main);
  FCurrentLanguage->Assign(main);
}

void TLingora::ReleaseDictionary(const std::string& FileName) {
  if (DictionaryRegistry) DictionaryRegistry->UnregisterFile(FileName);
}

void TLingora::DictionaryReleasing(TItemSession* Dictionary) {
  // Captured entries of that dictionary would dangle: they become "no entry", so their
  // components keep what they show.
  for (int i = 0; i < FListComponents->Count(); ++i)
    if (TComponentCapture* capture = FListComponents->Capture(i))
      capture->DropEntries([Dictionary](TLanguageItem* item) {
        return item->Dictionary ? item->Dictionary == Dictionary : Dictionary->IndexOfEntry(item) != -1;
      });
}

// ---- the language switch ----

void TLingora::ChangeLanguage(TLanguage* NewLng) {
  bool canChange = true;
  if (OnLangChangeBefore) OnLangChangeBefore(this, FPreviousLanguage.get(), NewLng, canChange);
  if (!canChange || !NewLng) return;

  if (NewLng != FCurrentLanguage.get()) {
    // Copy first: a handler may have substituted one of our own copies.
    TLanguage applied;
    applied.Assign(*NewLng);
    FPreviousLanguage->Assign(*FCurrentLanguage);
    FCurrentLanguage->Assign(applied);
    FCurrentLangName = applied.Name;
    FCurrentLangNumber = applied.Index;
    // Our previous-language copy now holds the language left; go on with the applied one.
    if (NewLng == FPreviousLanguage.get()) NewLng = FCurrentLanguage.get();

    TComponent* owner = Owner();
    if (!owner) return;
    if (TranslateForm) TranslateObject(owner, NewLng);
    if (FCapturePending) {
      // The captures point into the registry's dictionaries: be told when one goes, also
      // when this localiser was made before the registry.
      if (DictionaryRegistry) DictionaryRegistry->AddListener(this);
      for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        int listIndex = FListComponents->IndexOf(c->Name());
        if (listIndex != -1) CaptureComponent(owner, c, listIndex);
      }
      FCapturePending = false;
    }
    ApplyLanguage(NewLng);
  }
  if (FDesignerLR) FDesignerLR->LanguageChanged(NewLng->Index);
  if (OnLangChangeAfter) {
    TLanguage* left = FPreviousLanguage.get();
    TLanguage* applied = NewLng;
    OnLangChangeAfter(this, left, applied);
  }
}

void TLingora::SetLanguageByName(const std::string& Name) {
  TItemSession* d = OwnDictionary();
  if (!d) return;
  TLanguageList* langs = d->GetLanguages();
  int i = langs->IndexOf(Name);
  if (i == -1) throw ELangException(rtl::Format("Language not registration.\r\nThis is %s", {Name}));
  ChangeLanguage(langs->Language(i));
}

void TLingora::SetLanguageByIndex(int Index) {
  TItemSession* d = OwnDictionary();
  if (!d) return;
  TLanguageList* langs = d->GetLanguages();
  if (!langs->IsValidIndex(Index))
    throw ELangException(rtl::Format("Language not registration.\r\nThis is %s", {rtl::IntToStr(Index)}));
  ChangeLanguage(langs->Language(Index));
}

// ---- the component list ----

std::string TLingora::GetComponentName(int Index) {
  return FListComponents->Strings(Index);
}

void TLingora::SetComponentName(int Index, const std::string& Name) {
  FListComponents->SetStrings(Index, Name);
}

TListComponents* TLingora::GetListComponents() const {
  return FListComponents.get();
}

void TLingora::SetListComponents(const TListComponents* Value) {
  // The held list stays ours; only the names travel. A list with captures already made
  // keeps none for the new names, as the capture is made once per localiser.
  if (Value && Value != FListComponents.get()) FListComponents->AssignNames(*Value);
}

void TLingora::SetDesignerLR(TCustomDesignerLR* Value) {
  if (FDesignerLR == Value) return;
  if (FDesignerLR) FDesignerLR->RemoveFreeNotification(this);
  FDesignerLR = Value;
  if (Value) Value->FreeNotification(this);
}

void TLingora::CheckComponents(TComponent* Root) {
  if (!Root) return;
  int i = 0;
  while (i < FListComponents->Count()) {
    const std::string name = FListComponents->Strings(i);
    bool found = Root->FindComponent(name) != nullptr || (!name.empty() && name == Root->Name());
    if (!found || name.empty())
      FListComponents->Delete(i);
    else
      ++i;
  }
}

void TLingora::Notification(TComponent* AComponent, components::TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != components::opRemove) return;
  if (AComponent == FDesignerLR) FDesignerLR = nullptr;
  if (ComponentState().Contains(components::csDesigning) && AComponent != this) {
    int i = FListComponents->IndexOf(AComponent->Name());
    if (i != -1) FListComponents->Delete(i);
    CheckComponents(AComponent->Owner());
  }
}

void TLingora::DefineProperties(components::TFiler& Filer) {
  if (Filer.IsWriter()) CheckComponents(Owner());
  TComponent::DefineProperties(Filer);
}

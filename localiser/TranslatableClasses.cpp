/*
 * Keeps a global, ordered list of classes with the names of their translatable properties, and the
 * lists that hold what was captured from a window's components. RegisterTranslatable fills the
 * class list and FindRegistration scans it from the top, so the answer depends on where rows were
 * inserted. CreateClassRegistry has to run first: without a registry, registering returns at once
 * and searching gives -1. The captures nest: a TListComponents row owns a TComponentCapture, whose
 * rows own TPropertyItems, whose rows point at dictionary entries they do not own.
 */
#include "localiser/TranslatableClasses.h"

#include "localiser/DictionaryModel.h"
#include "platform/components/ClassBuilder.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

TClassRegistry* ClassRegistry = nullptr;

// ---- the registry of translatable classes ----

TClassRegistry::~TClassRegistry() {
  for (int i = Count() - 1; i >= 0; --i) delete GetObject(i);
}

// The pointer is read while the row still exists and freed once the row is gone, so the list never
// holds a dangling registration.
void TClassRegistry::Delete(int index) {
  rtl::TObject* object = GetObject(index);
  rtl::TStringList::Delete(index);
  delete object;
}

// Goes through Delete so that the objects are freed too, from the last row backwards so that no
// row has to move up.
void TClassRegistry::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

void TClassRegistry::PutObject(int index, rtl::TObject* object) {
  rtl::TObject* old = GetObject(index);
  rtl::TStringList::PutObject(index, object);
  // Putting back the object a row already holds must not free it.
  if (old != object) delete old;
}

TRegObj* TClassRegistry::Registration(int index) const {
  return dynamic_cast<TRegObj*>(GetObject(index));
}

void CreateClassRegistry() {
  if (!ClassRegistry) ClassRegistry = new TClassRegistry;
}

void ReleaseClassRegistry() {
  delete ClassRegistry;
  // With the pointer null, later registrations and searches do nothing, and CreateClassRegistry
  // can build a new registry.
  ClassRegistry = nullptr;
}

// Walks from AClass up through its parents and stops at the first class that has a row. A match on
// AClass itself replaces the names; a match on a parent at row 4 puts AClass at row 4 and moves
// the parent to 5, so FindRegistration meets the subclass first.
void RegisterTranslatable(components::TClass AClass, const std::vector<std::string>& Names) {
  if (!AClass || !ClassRegistry) return;
  auto reg = std::make_unique<TRegObj>();
  reg->ClassRef = AClass;
  for (const std::string& name : Names) reg->PropNames->Add(name);

  for (components::TClass c = AClass; c; c = c->ClassParent()) {
    // Keys are stored upper-cased but looked up in the class's own spelling, which counts on
    // IndexOf ignoring letter case.
    int k = ClassRegistry->IndexOf(c->ClassName());
    if (k == -1) continue;
    if (c == AClass) {
      // Same class again: the key and its place stay, the names are replaced.
      ClassRegistry->PutObject(k, reg.release());
    } else {
      // The unique_ptr keeps ownership until the insertion has returned, so an exception there
      // still frees the registration.
      ClassRegistry->InsertObject(k, rtl::UpperCase(AClass->ClassName()), reg.get());
      static_cast<void>(reg.release());  // the registry owns it now
    }
    return;
  }
  // Neither AClass nor a parent has a row. Appending leaves descendants registered earlier in
  // front of it.
  ClassRegistry->AddObject(rtl::UpperCase(AClass->ClassName()), reg.get());
  static_cast<void>(reg.release());  // the registry owns it now
}

void RegisterDefaultClasses() {
  using namespace controls;
  const std::vector<std::string> captionHint{"Caption", "Hint"};
  const std::vector<std::string> dialog{"Hint", "Title", "Filter"};
  RegisterTranslatable(TForm::StaticClass(), captionHint);
  RegisterTranslatable(TMenuItem::StaticClass(), captionHint);
  RegisterTranslatable(TLabel::StaticClass(), captionHint);
  RegisterTranslatable(TMemo::StaticClass(), {"Hint", "Lines"});
  RegisterTranslatable(TButton::StaticClass(), captionHint);
  RegisterTranslatable(TCheckBox::StaticClass(), captionHint);
  RegisterTranslatable(TRadioButton::StaticClass(), captionHint);
  RegisterTranslatable(TListBox::StaticClass(), {"Items", "Hint"});
  RegisterTranslatable(TComboBox::StaticClass(), {"Caption", "Hint", "Items"});
  RegisterTranslatable(TGroupBox::StaticClass(), captionHint);
  RegisterTranslatable(TRadioGroup::StaticClass(), {"Caption", "Hint", "Items"});
  RegisterTranslatable(TPanel::StaticClass(), captionHint);
  RegisterTranslatable(TBitBtn::StaticClass(), captionHint);
  RegisterTranslatable(TSpeedButton::StaticClass(), captionHint);
  RegisterTranslatable(TStringGrid::StaticClass(), {"Hint"});
  RegisterTranslatable(TDrawGrid::StaticClass(), {"Hint"});
  RegisterTranslatable(TImage::StaticClass(), {"Hint"});
  RegisterTranslatable(TScrollBox::StaticClass(), {"Hint"});
  RegisterTranslatable(TSaveDialog::StaticClass(), dialog);
  RegisterTranslatable(TOpenDialog::StaticClass(), dialog);
  // Stands behind the classes derived from it and so serves as the fallback for controls with no
  // closer registration.
  RegisterTranslatable(TControl::StaticClass(), captionHint);
}

int FindRegistration(const components::TObject* Obj) {
  if (!Obj || !ClassRegistry || ClassRegistry->Count() == 0) return -1;
  for (int i = 0; i < ClassRegistry->Count(); ++i) {
    const TRegObj* reg = ClassRegistry->Registration(i);
    // InheritsFrom also holds for the row of a more general class, so the first hit is the right
    // one only while the row order is kept.
    if (reg && Obj->InheritsFrom(reg->ClassRef)) return i;
  }
  return -1;
}

// ---- captures ----

TLanguageItem* TPropertyItems::Item(int index) const {
  // The cast is unchecked: a row may hold a TLanguageItem or null, which stays null, and nothing
  // else.
  return static_cast<TLanguageItem*>(GetObject(index));
}

TComponentCapture::~TComponentCapture() {
  for (int i = 0; i < Count(); ++i) delete GetObject(i);
}

TPropertyItems* TComponentCapture::Items(int index) const {
  return dynamic_cast<TPropertyItems*>(GetObject(index));
}

int TComponentCapture::AddItems(const std::string& propName, std::unique_ptr<TPropertyItems> items) {
  int row = AddObject(propName, items.get());
  static_cast<void>(items.release());  // the list owns it now
  return row;
}

// ---- the component list ----

components::TClass TListComponents::StaticClass() {
  // Built on the first call and kept, so each call yields the same address; RegisterTranslatable
  // tells classes apart by such addresses.
  static const components::TClassInfo info =
      components::TClassBuilder<TListComponents>("TListComponents", components::TPersistent::StaticClass())
          .Build();
  return &info;
}

TListComponents::~TListComponents() {
  for (int i = 0; i < Count(); ++i) delete GetObject(i);
}

void TListComponents::Delete(int index) {
  rtl::TObject* object = GetObject(index);
  rtl::TStringList::Delete(index);
  delete object;
}

void TListComponents::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

void TListComponents::PutObject(int index, rtl::TObject* object) {
  rtl::TObject* old = GetObject(index);
  rtl::TStringList::PutObject(index, object);
  if (old != object) delete old;
}

TComponentCapture* TListComponents::Capture(int index) const {
  return dynamic_cast<TComponentCapture*>(GetObject(index));
}

void TListComponents::AssignNames(const rtl::TStrings& source) {
  // Clear would empty the source before it could be copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add(source.Strings(i));
}

void TListComponents::ReadComponents(streaming::TReader& Reader) {
  // Also releases the captures, which belonged to the old names.
  Clear();
  Reader.ReadListBegin();
  while (!Reader.EndOfList()) Add(Reader.ReadString());
  Reader.ReadListEnd();
}

void TListComponents::WriteComponents(streaming::TWriter& Writer) {
  Writer.WriteListBegin();
  for (int i = 0; i < Count(); ++i) Writer.WriteString(Strings(i));
  Writer.WriteListEnd();
}

void TListComponents::DefineProperties(components::TFiler& Filer) {
  // Both callbacks hold this, so the list must outlive the filer's use of them.
  Filer.DefineProperty(
      "OneComponent", [this](streaming::TReader& r) { ReadComponents(r); },
      [this](streaming::TWriter& w) { WriteComponents(w); }, true);
}

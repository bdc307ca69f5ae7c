/*
 * Keeps loaded dictionaries as objects attached to the rows of a string list, and starts and ends
 * the globals around that list. Deleting a row, replacing its object and destroying the list all
 * end in ReleaseObject, which tells the listeners before it deletes, so a listener still sees a
 * whole dictionary. StartLocalisationUnit has to run before DictionaryRegistry is used, and
 * ExitLocalisationUnit sets it back to null.
 */
#include "localiser/DictionaryRegistry.h"

#include <algorithm>

#include "localiser/DebugDialog.h"
#include "localiser/DebugLog.h"
#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "localiser/TranslatableClasses.h"
#include "localiser/WindowBindings.h"

TLangSession* DictionaryRegistry = nullptr;
std::string DebugDialogSwitch;

TLangSession::~TLangSession() {
  // Last registered first, as the rows are released one by one.
  for (int i = Count() - 1; i >= 0; --i) {
    rtl::TObject* object = GetObject(i);
    // The row is emptied first, so a listener that looks the file up during the release gets null.
    rtl::TStringList::PutObject(i, nullptr);
    ReleaseObject(object);
  }
}

int TLangSession::Add(const std::string& s) {
  return rtl::TStringList::Add(s);
}

int TLangSession::AddObject(const std::string& s, rtl::TObject* object) {
  return rtl::TStringList::AddObject(s, object);
}

void TLangSession::Delete(int index) {
  rtl::TObject* object = GetObject(index);  // checks the index before anything changes
  rtl::TStringList::Delete(index);
  ReleaseObject(object);
}

void TLangSession::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

void TLangSession::PutObject(int index, rtl::TObject* object) {
  rtl::TObject* old = GetObject(index);
  rtl::TStringList::PutObject(index, object);
  // Putting the same object back must not release it, or the row would keep a dangling pointer.
  if (old != object) ReleaseObject(old);
}

int TLangSession::FirstLanguageCount() {
  TItemSession* first = Count() > 0 ? DictionaryAt(0) : nullptr;
  return first ? first->GetLanguageCount() : 0;
}

int TLangSession::RegisterFile(const std::string& FileName) {
  if (IndexOf(FileName) != -1) return -1;
  // Until the row exists the unique_ptr owns the dictionary, so an exception from AddObject does
  // not leak it.
  auto dictionary = std::make_unique<TItemSession>();
  int row = AddObject(FileName, dictionary.get());
  static_cast<void>(dictionary.release());  // the list owns it now
  return row;
}

void TLangSession::UnregisterFile(const std::string& FileName) {
  int row = IndexOf(FileName);
  if (row != -1) Delete(row);
}

TItemSession* TLangSession::DictionaryAt(int Index) const {
  // The cast gives null both for an empty row and for an attached object of another class.
  return dynamic_cast<TItemSession*>(GetObject(Index));
}

TItemSession* TLangSession::FindDictionary(const std::string& FileName) const {
  int row = IndexOf(FileName);
  return row == -1 ? nullptr : DictionaryAt(row);
}

void TLangSession::AddListener(TDictionaryListener* Listener) {
  // A listener added twice is kept once, so each release tells it once.
  if (std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
    FListeners.push_back(Listener);
}

void TLangSession::RemoveListener(TDictionaryListener* Listener) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

void TLangSession::ReleaseObject(rtl::TObject* object) {
  if (!object) return;
  if (auto* dictionary = dynamic_cast<TItemSession*>(object)) {
    // A listener may remove itself while being told; walk a copy.
    std::vector<TDictionaryListener*> listeners = FListeners;
    for (TDictionaryListener* listener : listeners) listener->DictionaryReleasing(dictionary);
  }
  delete object;
}

void StartLocalisationUnit() {
  ExitLocalisationUnit();
  DebugDialogSwitch = "-LRDEBUGDLG";
  CreateClassRegistry();
  CreateLoggedLines();
  InstallWindowErrorReporter();
  DictionaryRegistry = new TLangSession;
  RegisterDefaultClasses();
  // Window form files create their localiser by class name.
  components::RegisterClass(TLingora::StaticClass());
  RegisterLocaliserForms();
}

void ExitLocalisationUnit() {
  delete DictionaryRegistry;
  // Cleared only after the delete, so listeners called by the destructor can still reach the
  // registry through the global.
  DictionaryRegistry = nullptr;
  ReleaseClassRegistry();
  ReleaseLoggedLines();
  RemoveWindowErrorReporter();
}

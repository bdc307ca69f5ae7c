#pragma once
// The process-wide registry of loaded dictionaries, and the start and exit of the
// localisation unit that makes and releases the unit's globals.
//
// Every localiser names its dictionary by file name; all localisers that name the same
// file (compared without regard to letter case, no path normalisation) share one loaded
// TItemSession. A localiser never keeps a pointer to its dictionary: it looks it up here
// by name every time. Entries stay in the order of their first registration, which is
// the order in which the "find in all dictionaries" search walks them.

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

class TItemSession;

// Told before a registered dictionary is released, so that whatever points into it (the
// captured entries of a localiser) can let go first.
class TDictionaryListener {
 public:
  virtual ~TDictionaryListener() = default;
  virtual void DictionaryReleasing(TItemSession* Dictionary) = 0;
};

// File name -> owned dictionary. The registry owns every object attached to its rows:
// Delete, Clear, replacing a row's object and destroying the registry release them
// (the registry itself from the last row to the first), after telling the listeners.
class TLangSession : public rtl::TStringList {
 public:
  TLangSession() = default;
  ~TLangSession() override;
  std::string ClassName() const override { return "TLangSession"; }

  // As the base list: Add attaches nothing, AddObject attaches (and takes over) the object.
  int Add(const std::string& s) override;
  int AddObject(const std::string& s, rtl::TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void PutObject(int index, rtl::TObject* object) override;

  int FirstLanguageCount();
  // -1 when FileName is registered already; otherwise appends (FileName, new empty
  // dictionary) and returns its row. Reads nothing.
  int RegisterFile(const std::string& FileName);
  // Releases the dictionary of FileName and removes its row; nothing when not registered.
  void UnregisterFile(const std::string& FileName);

  // The dictionary at a row, or null when the row carries none.
  TItemSession* DictionaryAt(int Index) const;
  // The dictionary registered under FileName, or null.
  TItemSession* FindDictionary(const std::string& FileName) const;

  void AddListener(TDictionaryListener* Listener);
  void RemoveListener(TDictionaryListener* Listener);

 private:
  void ReleaseObject(rtl::TObject* object);

  std::vector<TDictionaryListener*> FListeners;
};

// The one registry; null outside the unit's start and exit.
extern TLangSession* DictionaryRegistry;

// "-LRDEBUGDLG" from the unit's start; the debug dialog's "I&gn. all" turns it to lower
// case so that no localiser created afterwards opens the dialog.
extern std::string DebugDialogSwitch;

// Unit start, in this order: DebugDialogSwitch, ClassRegistry, LoggedLines,
// DictionaryRegistry, the default translatable classes. Called from main and
// from test fixtures; starting a started unit first ends it.
void StartLocalisationUnit();
// Unit exit: DictionaryRegistry with its dictionaries (not saved), then ClassRegistry,
// then LoggedLines. Safe to call when the unit has not started.
void ExitLocalisationUnit();

#pragma once
// The main window: the directory field, the two options, the Convert command, the rule
// list and the progress bar. Its definition is the form file Main.dfm beside this unit.
// Every step that touches files delegates to the engine (FormFiles, FindFiles, BatchRun,
// Settings), which formwright-cli calls as well.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/FindFiles.h"
#include "convert/Settings.h"
#include "localiser/Localiser.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Classes.h"

class TfrmConverter : public controls::TForm {
  FW_CLASS(TfrmConverter)
 public:
  explicit TfrmConverter(components::TComponent* AOwner);
  ~TfrmConverter() override;

  // The window's components, set by the form reader.
  controls::TLabel* lblDir = nullptr;
  controls::TBevel* Bevel2 = nullptr;
  controls::TBevel* Bevel1 = nullptr;
  controls::TEdit* edtDir = nullptr;
  controls::TBitBtn* bbnBrowse = nullptr;
  controls::TCheckBox* cbxBackup = nullptr;
  controls::TCheckBox* cbxFolder = nullptr;
  controls::TBitBtn* bbnStart = nullptr;
  controls::TCheckListBox* chklbxDelete = nullptr;
  controls::TBitBtn* bbnAdd = nullptr;
  controls::TBitBtn* bbnEdit = nullptr;
  controls::TBitBtn* bbnDelete = nullptr;
  controls::TProgressBar* progressBar = nullptr;
  controls::TMainMenu* MainMenu1 = nullptr;
  controls::TMenuItem* mmiFile = nullptr;
  controls::TMenuItem* mmiChangedirectory = nullptr;
  controls::TMenuItem* N2 = nullptr;
  controls::TMenuItem* mmiBegin = nullptr;
  controls::TMenuItem* N1 = nullptr;
  controls::TMenuItem* mmiExit = nullptr;
  controls::TMenuItem* mmiLanguage = nullptr;
  controls::TMenuItem* mmiHelp = nullptr;
  controls::TMenuItem* mmiAbout = nullptr;
  TLingora* LR = nullptr;

  // Handlers bound by the form file.
  void FormCreate(components::TObject* Sender);
  void FormShow(components::TObject* Sender);
  void FormCloseQuery(components::TObject* Sender, bool& CanClose);
  void FormDestroy(components::TObject* Sender);
  void edtDirChange(components::TObject* Sender);
  void cbxBackupClick(components::TObject* Sender);
  void cbxFolderClick(components::TObject* Sender);
  void bbnBrowseClick(components::TObject* Sender);
  void bbnStartClick(components::TObject* Sender);
  void mmiExitClick(components::TObject* Sender);
  void bbnDeleteClick(components::TObject* Sender);
  void chklbxDeleteClickCheck(components::TObject* Sender);
  // Add (sender bbnAdd) or Edit (sender bbnEdit) through the rule editor.
  void bbnAddClick(components::TObject* Sender);
  // Insert adds, Return edits, Delete deletes; the key still reaches the list box.
  void chklbxDeleteKeyDown(components::TObject* Sender, controls::Word& Key, controls::TShiftState Shift);
  void chklbxDeleteDblClick(components::TObject* Sender);
  void mmiAboutClick(components::TObject* Sender);
  // The click of every Language menu item: applies the language at the item's position.
  void LanguageClick(components::TObject* Sender);

  // Loads "Convert.lgf" and builds the Language menu (a step of FormCreate). Errors are
  // shown in the message dialog and start-up goes on; a dictionary that fails to load is
  // let go, so the program runs untranslated.
  void LoadLanguages();
  // A dialog's localiser gets this window's dictionary and language, when it has one.
  void ShareLocaliser(TLingora& dialogLocaliser);

  // The rule list on the window.
  void FillRuleList();
  void AddDefaultRules();
  // The files of the run (the run itself is the engine's batch, which puts every new form
  // in place only after all of them are written and flushed, so it has no per-file steps).
  // Folders that could not be listed (failures of the run) are left in FUnlistedFolders.
  void FindFiles(const std::string& dir);
  // The settings file.
  void ReadSettings();
  void WriteSettings();
  // The window's place and size from the settings file, when they fit the screen.
  void RestorePlacement();

  bool FBackup = false;
  bool FSubdirectories = false;
  std::string FDirectory;
  std::string FMask;
  std::unique_ptr<rtl::TStringList> FFoundFiles;
  std::vector<TUnlistedFolder> FUnlistedFolders;  // of the last FindFiles, with their reasons
  TFormList FFoundForms;                          // the last FindFiles' forms, as the run takes them
  // The Language menu item chosen last (not owned); none until a language is chosen.
  controls::TMenuItem* FLanguageItem = nullptr;
  // The dictionary of LR loaded without error (dialogs share it only then).
  bool FDictionaryLoaded = false;

 private:
  // A close refused because the settings could not be written; the next close goes ahead.
  bool FCloseRefused = false;
  // The language the window system was last told of.
  std::string FLanguageCode;
  // A run is converting; Stop (or a close) asked it to end after the current form.
  bool FRunning = false;
  bool FStopRequested = false;
  bool FCloseAfterRun = false;

 public:
  // The summary box's place and size as the user left them ("Summary" in [Window]).
  std::optional<WindowPlacement> FSummaryPlacement;
};

// The one main window, created by the entry point.
extern TfrmConverter* frmConverter;
// The settings file's full name; "Convert.cfg" until FormCreate puts its folder in front.
extern std::string ConfigFileName;
// Where the settings are written; ConfigFileName follows it at the first write.
extern std::string ConfigWriteFileName;

// The title of the folder chooser and the messages of the window.
extern const char* const kBrowseTitle;
// The Convert button's caption during a run, and the summary's line after a stopped run.
extern const char* const kStopCaption;
extern const char* const kStoppedMessage;

// The run's summary in the translated message box; when files failed, the box also shows
// them ("<file>: <reason>", one a line) in a read-only field named "Details" below its
// button, from which they can be copied. That box can be resized, the field growing with
// it; given `placement`, it opens at the place and client size held there (when they fit
// the screen and are not below its own), and leaves its last ones there. The modal result.
int ShowRunSummary(TLingora* LR, const std::string& summary, const std::vector<std::string>& failures,
                   std::optional<WindowPlacement>* placement = nullptr);

// The ISO 639 code of a language of the interface dictionary by its name ("German": "de");
// "" for a language the program does not know.
std::string LanguageCode(const std::string& languageName);

// A folder picked by the user through the backend's folder chooser (opened in initialDir
// when it names a folder), or an empty text when the user cancels or anything fails.
std::string BrowseForFolder(controls::TCustomForm* owner, const std::string& title,
                            const std::string& initialDir);

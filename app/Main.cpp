#include "app/Main.h"

#include <algorithm>
#include <functional>

#include "app/About.h"
#include "app/InterfaceDictionary.h"
#include "app/Options.h"
#include "convert/BatchRun.h"
#include "convert/CharLo.h"
#include "convert/FindFiles.h"
#include "convert/Settings.h"
#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "localiser/LRmsg.h"
#include "localiser/TranslatedMessage.h"
#include "platform/components/ClassBuilder.h"
#include "platform/controls/Backend.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"

using components::TClassBuilder;
using components::TObject;
using namespace controls;

TfrmConverter* frmConverter = nullptr;
std::string ConfigFileName = kConfigFileName;
std::string ConfigWriteFileName = kConfigFileName;
const char* const kBrowseTitle = "Select directory for change property";
const char* const kStopCaption = "&Stop";
const char* const kStoppedMessage = "Stopped: %s files were not converted.";

namespace {

constexpr const char* kDefaultMask = "*.dfm";
constexpr const char* kBrowsedMask = "*.DFM";

}  // namespace

TClass TfrmConverter::StaticClass() {
  using T = TfrmConverter;
  static const components::TClassInfo info = TClassBuilder<T>("TfrmConverter", TForm::StaticClass())
                                                 .Field("lblDir", &T::lblDir)
                                                 .Field("Bevel2", &T::Bevel2)
                                                 .Field("Bevel1", &T::Bevel1)
                                                 .Field("edtDir", &T::edtDir)
                                                 .Field("bbnBrowse", &T::bbnBrowse)
                                                 .Field("cbxBackup", &T::cbxBackup)
                                                 .Field("cbxFolder", &T::cbxFolder)
                                                 .Field("bbnStart", &T::bbnStart)
                                                 .Field("chklbxDelete", &T::chklbxDelete)
                                                 .Field("bbnAdd", &T::bbnAdd)
                                                 .Field("bbnEdit", &T::bbnEdit)
                                                 .Field("bbnDelete", &T::bbnDelete)
                                                 .Field("progressBar", &T::progressBar)
                                                 .Field("MainMenu1", &T::MainMenu1)
                                                 .Field("mmiFile", &T::mmiFile)
                                                 .Field("mmiChangedirectory", &T::mmiChangedirectory)
                                                 .Field("N2", &T::N2)
                                                 .Field("mmiBegin", &T::mmiBegin)
                                                 .Field("N1", &T::N1)
                                                 .Field("mmiExit", &T::mmiExit)
                                                 .Field("mmiLanguage", &T::mmiLanguage)
                                                 .Field("mmiHelp", &T::mmiHelp)
                                                 .Field("mmiAbout", &T::mmiAbout)
                                                 .Field("LR", &T::LR)
                                                 .Method("FormCreate", &T::FormCreate)
                                                 .Method("FormShow", &T::FormShow)
                                                 .Method("FormCloseQuery", &T::FormCloseQuery)
                                                 .Method("FormDestroy", &T::FormDestroy)
                                                 .Method("edtDirChange", &T::edtDirChange)
                                                 .Method("cbxBackupClick", &T::cbxBackupClick)
                                                 .Method("cbxFolderClick", &T::cbxFolderClick)
                                                 .Method("bbnBrowseClick", &T::bbnBrowseClick)
                                                 .Method("bbnStartClick", &T::bbnStartClick)
                                                 .Method("mmiExitClick", &T::mmiExitClick)
                                                 .Method("bbnDeleteClick", &T::bbnDeleteClick)
                                                 .Method("chklbxDeleteClickCheck", &T::chklbxDeleteClickCheck)
                                                 .Method("bbnAddClick", &T::bbnAddClick)
                                                 .Method("chklbxDeleteKeyDown", &T::chklbxDeleteKeyDown)
                                                 .Method("chklbxDeleteDblClick", &T::chklbxDeleteDblClick)
                                                 .Method("mmiAboutClick", &T::mmiAboutClick)
                                                 .Method("LanguageClick", &T::LanguageClick)
                                                 .Build();
  return &info;
}

TfrmConverter::TfrmConverter(components::TComponent* AOwner) : TForm(AOwner) {
  InitForm();
}

TfrmConverter::~TfrmConverter() = default;

void TfrmConverter::FormCreate(TObject*) {
  // An installed program reads the file beside itself and, as it may not write there,
  // writes a per-user one, which is read from then on.
  ConfigFileName = DefaultConfigFileName();
  ConfigWriteFileName = DefaultConfigWriteFileName();
  FFoundFiles = std::make_unique<rtl::TStringList>();
  LoadLanguages();
}

void TfrmConverter::FormShow(TObject*) {
  RestorePlacement();
  ReadSettings();
  if (edtDir->Text().empty()) edtDir->SetText(rtl::ExecutableFolder() + kDefaultMask);
  if (CharactersList->Count() == 0) {
    AddDefaultRules();
    WriteSettings();
    ReadSettings();
  }
  FillRuleList();
  // Every start begins with backups on; checking the box runs cbxBackupClick.
  cbxBackup->SetChecked(true);
  cbxBackupClick(cbxBackup);
  FSubdirectories = false;
  edtDirChange(edtDir);
}

void TfrmConverter::FormCloseQuery(TObject*, bool& CanClose) {
  // The window cannot go while a run converts: the run stops after its current form, and
  // the window closes once it has ended.
  if (FRunning) {
    FStopRequested = true;
    FCloseAfterRun = true;
    CanClose = false;
    return;
  }
  CanClose = true;
  try {
    WriteSettings();
    FCloseRefused = false;
  } catch (const std::exception& e) {
    // A settings file that cannot be written must not keep the window open for ever: the
    // user is told once, and the next close goes ahead without the rules.
    if (FCloseRefused) return;
    FCloseRefused = true;
    CanClose = false;
    Application->MessageBox(
        std::string(e.what()) +
            "\r\nThe rules were not saved. Close the window again to quit without saving them.",
        "Error", mtError, TMsgDlgButtons{mbOK});
  }
}

void TfrmConverter::FormDestroy(TObject*) {
  FFoundFiles.reset();
}

void TfrmConverter::edtDirChange(TObject*) {
  SplitDirectoryField(edtDir->Text(), FDirectory, FMask);
}

void TfrmConverter::cbxBackupClick(TObject*) {
  FBackup = cbxBackup->Checked();
}

void TfrmConverter::cbxFolderClick(TObject*) {
  FSubdirectories = cbxFolder->Checked();
}

void TfrmConverter::bbnBrowseClick(TObject*) {
  // The chooser opens in the folder the field names, when there is one.
  const std::string start =
      !FDirectory.empty() && rtl::DirectoryExists(FDirectory) ? FDirectory : std::string();
  const std::string path = BrowseForFolder(this, LR->TranslateString(kBrowseTitle), start);
  edtDir->SetText(path.empty() ? FDirectory + FMask : path + "/" + kBrowsedMask);
}

void TfrmConverter::mmiExitClick(TObject*) {
  Close();
}

void TfrmConverter::bbnStartClick(TObject*) {
  // During a run the button (and File > Convert) stops it after the form being converted.
  if (FRunning) {
    FStopRequested = true;
    return;
  }
  // The run shows as busy: everything but the button, now Stop, is off until it ends, and
  // the window answers between two forms.
  FRunning = true;
  FStopRequested = false;
  std::vector<std::pair<TControl*, bool>> controls;
  for (TControl* c : std::initializer_list<TControl*>{edtDir, bbnBrowse, cbxBackup, cbxFolder, chklbxDelete,
                                                      bbnAdd, bbnEdit, bbnDelete}) {
    controls.emplace_back(c, c->Enabled());
    c->SetEnabled(false);
  }
  std::vector<std::pair<TMenuItem*, bool>> items;
  for (TMenuItem* m : {mmiChangedirectory, mmiLanguage, mmiAbout}) {
    items.emplace_back(m, m->Enabled());
    m->SetEnabled(false);
  }
  const std::string startCaption = bbnStart->Caption(), beginCaption = mmiBegin->Caption();
  bbnStart->SetCaption(LR->TranslateString(kStopCaption));
  mmiBegin->SetCaption(LR->TranslateString(kStopCaption));
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] {
    for (auto& [c, enabled] : controls) c->SetEnabled(enabled);
    for (auto& [m, enabled] : items) m->SetEnabled(enabled);
    bbnStart->SetCaption(startCaption);
    mmiBegin->SetCaption(beginCaption);
    Screen->SetCursor(crDefault);
    FRunning = false;
  }};
  Screen->SetCursor(crHourGlass);
  FFoundFiles->Clear();
  FindFiles(FDirectory);
  const std::vector<std::string> files = FFoundForms.Paths();
  BatchOptions options;
  options.backup = FBackup;
  options.jobs = 1;
  options.stopRequested = [this] { return FStopRequested; };
  BatchCallbacks callbacks;
  const int found = static_cast<int>(files.size());
  // The position is set as each file starts, so it reaches 100 as the last one starts.
  callbacks.fileStarting = [&](int k) {
    progressBar->SetPosition(ProgressPosition(k, found));
    Application->ProcessMessages();
  };
  std::vector<std::string> failures;
  for (const TUnlistedFolder& u : FUnlistedFolders)
    failures.push_back(rtl::ShownName(u.folder) + ": " + rtl::OneLine(u.reason));
  callbacks.fileDone = [&](int k, const BatchFileResult& result) {
    if (!result.ok)
      failures.push_back(rtl::ShownName(files[static_cast<size_t>(k)]) + ": " + rtl::OneLine(result.error));
  };
  BatchCounts counts = RunBatch(FFoundForms, *CharactersList, options, callbacks);
  FFoundForms = TFormList{};  // its folders stay open no longer than the run
  counts.unlistedFolders = static_cast<int>(FUnlistedFolders.size());
  std::string summary = FormatSummary(LR->TranslateString(kSummaryTemplate), counts);
  if (counts.notStarted > 0)
    summary += "\r\n" + rtl::Format(LR->TranslateString(kStoppedMessage), {rtl::IntToStr(counts.notStarted)});
  ShowRunSummary(LR, summary, failures, &FSummaryPlacement);
  progressBar->SetPosition(0);
  restore.undo();
  restore.undo = [] {};
  // A close asked for during the run waited for it.
  if (FCloseAfterRun) {
    FCloseAfterRun = false;
    Close();
  }
}

void TfrmConverter::bbnDeleteClick(TObject*) {
  const int idx = chklbxDelete->ItemIndex();
  TCharacterItem* rule = CharactersList->Items(idx);
  // Erased at once; a refused erasure leaves the rule and its row as they were.
  PrepareConfigWrite(ConfigFileName, ConfigWriteFileName);
  EraseRuleLines(ConfigFileName, *rule, idx);
  chklbxDelete->Items()->Delete(idx);
  std::unique_ptr<TCharacterItem> removed = CharactersList->Delete(idx);
  removed.reset();
  if (chklbxDelete->Count() > 0) {
    chklbxDelete->SetItemIndex(0);
  } else {
    bbnEdit->SetEnabled(false);
    bbnDelete->SetEnabled(false);
  }
}

void TfrmConverter::chklbxDeleteClickCheck(TObject*) {
  TCharacterItem* rule = CharactersList->Items(chklbxDelete->ItemIndex());
  rule->Checked = !rule->Checked;
}

void TfrmConverter::FillRuleList() {
  chklbxDelete->Items()->Clear();
  for (int i = 0; i < CharactersList->Count(); ++i) {
    const TCharacterItem* rule = CharactersList->Items(i);
    chklbxDelete->Items()->Add(rule->Title);
    chklbxDelete->SetChecked(i, rule->Checked);
  }
  chklbxDelete->SetItemIndex(0);
  const bool any = chklbxDelete->Count() > 0;
  bbnEdit->SetEnabled(any);
  bbnDelete->SetEnabled(any);
  bbnAdd->SetEnabled(true);
}

void TfrmConverter::AddDefaultRules() {
  AppendDefaultRules(*CharactersList);
}

void TfrmConverter::FindFiles(const std::string& dir) {
  // The command line's search: the same files, each once.
  FFoundForms = FindFormList({{dir, FMask}}, FSubdirectories);
  FUnlistedFolders = FFoundForms.unlisted;
  for (const auto& f : FFoundForms.forms) FFoundFiles->Add(f.path);
}

void TfrmConverter::ReadSettings() {
  const StoredSettings stored = ReadConfig(ConfigFileName, *CharactersList);
  // Setting the text runs edtDirChange.
  edtDir->SetText(stored.directory);
  if (mmiLanguage->Visible()) {
    try {
      LanguageClick(mmiLanguage->Items(stored.language));
    } catch (const std::exception&) {
      // A position outside the menu or a language the localiser refuses: the first one.
      LanguageClick(mmiLanguage->Items(0));
    }
  }
}

// The summary box's keys in [Window].
static constexpr const char* kSummaryPlacement = "Summary";

void TfrmConverter::WriteSettings() {
  std::optional<int> language;
  if (FLanguageItem) language = FLanguageItem->MenuIndex();
  PrepareConfigWrite(ConfigFileName, ConfigWriteFileName);
  // Under the lock that the rules commands take, so a command run meanwhile is not torn.
  const rtl::TUpdateLock lock(ConfigFileName);
  WriteConfig(ConfigFileName, *CharactersList, edtDir->Text(), language);
  WriteWindowPlacement(ConfigFileName, {Left(), Top(), ClientWidth(), ClientHeight()});
  if (FSummaryPlacement) WriteWindowPlacement(ConfigFileName, *FSummaryPlacement, kSummaryPlacement);
}

void TfrmConverter::RestorePlacement() {
  FSummaryPlacement = ReadWindowPlacement(ConfigFileName, kSummaryPlacement);
  const std::optional<WindowPlacement> p = ReadWindowPlacement(ConfigFileName);
  if (!p) return;
  const int width = p->width + (Width() - ClientWidth());
  const int height = p->height + (Height() - ClientHeight());
  const int screenWidth = Screen->Width(), screenHeight = Screen->Height();
  // A size below the designed one or larger than the screen (another screen, another
  // resolution) is not used; a place that would put the window off the screen neither.
  if (p->width < DesignedClientWidth() || p->height < DesignedClientHeight() || width > screenWidth ||
      height > screenHeight)
    return;
  int left = Left(), top = Top();
  if (p->left >= 0 && p->top >= 0 && p->left + width <= screenWidth && p->top + height <= screenHeight) {
    left = p->left;
    top = p->top;
  }
  SetBounds(left, top, width, height);
}

namespace {

// A text of the rule editor in its current language; the dialog is named as the text's
// owner and component, so that a missing word in the debug log says where it is shown.
std::string DialogText(TfrmOptions& dialog, const std::string& text) {
  TStatusTranslate status = stNotTranslated;
  std::string translation;
  dialog.LR->TranslateString(&dialog, &dialog, text, status, translation);
  return translation;
}

}  // namespace

void TfrmConverter::bbnAddClick(TObject* Sender) {
  // The sender is always one of the two buttons.
  const auto* button = dynamic_cast<components::TComponent*>(Sender);
  const bool adding = button && button->Name() == "bbnAdd";
  components::TOwnedPtr<TfrmOptions> frmOptions(new TfrmOptions(nullptr));
  ShareLocaliser(*frmOptions->LR);
  if (adding) {
    frmOptions->cbxSimple->SetChecked(true);
    frmOptions->rbnDelete->SetChecked(true);
    frmOptions->memValue->Lines()->Clear();
    frmOptions->SetCaption(DialogText(*frmOptions, kAddItemCaption));
    if (frmOptions->ShowModal() == mrOk && frmOptions->Complete()) {
      auto rule = std::make_unique<TCharacterItem>();
      frmOptions->StoreRule(*rule);
      rule->Checked = true;
      CharactersList->Add(std::move(rule));
    }
  } else {
    frmOptions->SetCaption(DialogText(*frmOptions, kEditItemCaption));
    const int idx = chklbxDelete->ItemIndex();
    TCharacterItem* rule = CharactersList->Items(idx);
    // Erased before the dialog opens, whatever the user does in it; closing writes it back.
    PrepareConfigWrite(ConfigFileName, ConfigWriteFileName);
    EraseRuleLines(ConfigFileName, *rule, idx);
    frmOptions->ShowRule(*rule);
    if (frmOptions->ShowModal() == mrOk && frmOptions->Complete()) frmOptions->StoreRule(*rule);
  }
  FillRuleList();
}

void TfrmConverter::chklbxDeleteKeyDown(TObject* Sender, Word& Key, TShiftState) {
  switch (Key) {
    case VK_INSERT:
      bbnAddClick(bbnAdd);
      break;
    case VK_RETURN:
      bbnAddClick(bbnEdit);
      break;
    case VK_DELETE:
      bbnDeleteClick(Sender);
      break;
    default:
      break;
  }
}

void TfrmConverter::chklbxDeleteDblClick(TObject*) {
  bbnAddClick(bbnEdit);
}

void TfrmConverter::mmiAboutClick(TObject*) {
  components::TOwnedPtr<TfrmAboutConverter> about(new TfrmAboutConverter(this));
  ShareLocaliser(*about->LR);
  // The centred lines that size themselves to their text, centred again in the language
  // shown: a longer translation would otherwise grow to the right of its designed place.
  for (TLabel* label : {about->Label2, about->Label3, about->Label5})
    if (label && label->AutoSize()) label->SetLeft(std::max(0, (about->ClientWidth() - label->Width()) / 2));
  about->ShowModal();
}

void TfrmConverter::ShareLocaliser(TLingora& dialogLocaliser) {
  // A dictionary that failed to load stays registered under its name; a dialog that named
  // it would fail to open, so dialogs share the dictionary only when it loaded.
  if (!FDictionaryLoaded) return;
  dialogLocaliser.SetFileName(LR->FileName());
  if (!LR->CurrentLangName().empty()) dialogLocaliser.SetLanguageByName(LR->CurrentLangName());
}

int ShowRunSummary(TLingora* LR, const std::string& summary, const std::vector<std::string>& failures,
                   std::optional<WindowPlacement>* placement) {
  if (failures.empty()) return LRMessageDlg(LR, summary, mtInformation, {mbOK}, 0);
  components::TOwnedPtr<LRmsg::TMessageForm> box;
  try {
    box.reset(LRmsg::BuildMessageForm(LR, summary, mtInformation, {mbOK}));
  } catch (const ELangException&) {
    // The dictionary cannot translate the box: the plain summary, with its warning.
    return LRMessageDlg(LR, summary, mtInformation, {mbOK}, 0);
  }
  // Below the box's own text and button: the failed files, one a line, in a read-only
  // field the user can select and copy from.
  constexpr int kMargin = 8, kLineHeight = 13, kShownLines = 20, kMinWidth = 420;
  const int oldWidth = box->ClientWidth(), oldHeight = box->ClientHeight();
  // As wide as the longest line (and its scroll bar), within three quarters of the screen;
  // up to 20 lines high, within half of it.
  int longest = kMinWidth;
  for (const std::string& failure : failures)
    longest = std::max(longest, box->Canvas()->TextWidth(failure) + 24);
  const int width = std::max(oldWidth, std::min(longest, Screen->Width() * 3 / 4) + 2 * kMargin);
  const int rows = std::min(static_cast<int>(failures.size()), kShownLines);
  const int height =
      std::max(3 * kLineHeight, std::min(rows * kLineHeight + 2 * kLineHeight, Screen->Height() / 2));
  std::vector<std::pair<TControl*, int>> buttons;  // and their left at the box's first width
  for (int i = 0; i < box->ControlCount(); ++i)
    if (auto* button = dynamic_cast<TButton*>(box->Controls(i))) buttons.emplace_back(button, button->Left());
  auto* details = new TMemo(box.get());
  details->SetName("Details");
  details->SetParent(box.get());
  details->SetReadOnly(true);
  details->SetWordWrap(false);
  details->SetScrollBars(ssBoth);
  for (const std::string& failure : failures) details->Lines()->Add(failure);
  // The user may make the box larger: the buttons stay centred, the list takes the room.
  const int minWidth = width, minHeight = oldHeight + 3 * kLineHeight + kMargin;
  LRmsg::TMessageForm* form = box.get();
  const auto layout = [form, details, buttons, oldWidth, oldHeight] {
    const int w = form->ClientWidth(), h = form->ClientHeight();
    for (const auto& [button, left] : buttons) button->SetLeft(left + (w - oldWidth) / 2);
    details->SetBounds(kMargin, oldHeight, std::max(0, w - 2 * kMargin),
                       std::max(0, h - oldHeight - kMargin));
  };
  box->SetBorderStyle(bsSizeable);
  box->SetClientWidth(width);
  box->SetClientHeight(oldHeight + height + kMargin);
  box->SetLeft(box->Left() - (width - oldWidth) / 2);
  box->SetTop(box->Top() - (height + kMargin) / 2);
  if (placement && *placement) {
    const WindowPlacement& p = **placement;
    const int frameW = box->Width() - box->ClientWidth(), frameH = box->Height() - box->ClientHeight();
    if (p.width >= minWidth && p.height >= minHeight && p.left >= 0 && p.top >= 0 &&
        p.left + p.width + frameW <= Screen->Width() && p.top + p.height + frameH <= Screen->Height())
      box->SetBounds(p.left, p.top, p.width + frameW, p.height + frameH);
  }
  layout();
  box->OnResize = [form, layout, minWidth, minHeight](components::TObject*) {
    // Never smaller than it opened.
    if (form->ClientWidth() < minWidth) form->SetClientWidth(minWidth);
    if (form->ClientHeight() < minHeight) form->SetClientHeight(minHeight);
    layout();
  };
  const int result = box->ShowModal();
  if (placement)
    *placement = WindowPlacement{box->Left(), box->Top(), box->ClientWidth(), box->ClientHeight()};
  return result;
}

std::string LanguageCode(const std::string& languageName) {
  static constexpr std::pair<const char*, const char*> kCodes[] = {
      {"English", "en"}, {"German", "de"}, {"French", "fr"}, {"Spanish", "es"}};
  for (const auto& [name, code] : kCodes)
    if (rtl::SameText(languageName, name)) return code;
  return {};
}

void TfrmConverter::LanguageClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  FLanguageItem = item;
  LR->SetLanguageByIndex(mmiLanguage->IndexOf(item));
  item->SetChecked(true);
  const std::string code = LanguageCode(LR->CurrentLangName());
  if (code != FLanguageCode) CurrentBackend().SetLanguage(code);
  FLanguageCode = code;
}

namespace {

// The name of a language's menu item: "mmi" and the language's name, each character that
// cannot stand in a component name as "_" ("Lang-2" gives mmiLang_2), and a number after it
// when another component of the window has that name already. The caption keeps the name.
std::string LanguageItemName(const TComponent& owner, const std::string& languageName) {
  std::string base = "mmi";
  for (const char c : languageName) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    base += fits ? c : '_';
  }
  std::string name = base;
  for (int n = 2; owner.FindComponent(name); ++n) name = base + "_" + std::to_string(n);
  return name;
}

}  // namespace

void TfrmConverter::LoadLanguages() {
  try {
    std::string name = rtl::ExecutableFolder() + kInterfaceDictionaryName;
    if (!ResolveFileName(name)) {
      mmiLanguage->SetVisible(false);
      return;
    }
    try {
      LR->SetFileName(name);
    } catch (...) {
      // Let the broken dictionary go: the window and its messages stay untranslated.
      LR->SetFileName("");
      throw;
    }
    FDictionaryLoaded = true;
    const int position = DictionaryRegistry->IndexOf(name);
    if (position == -1) return;
    mmiLanguage->SetVisible(true);
    TLanguageList* languages = DictionaryRegistry->DictionaryAt(position)->GetLanguages();
    for (int i = 0; i < languages->Count(); ++i) {
      const TLanguage* language = languages->Language(i);
      auto* item = new TMenuItem(this);
      item->SetName(LanguageItemName(*this, language->Name));
      item->SetCaption(language->Caption);
      item->OnClick.Bind("LanguageClick", [this](TObject* s) { LanguageClick(s); });
      item->SetRadioItem(true);
      mmiLanguage->Add(item);
      if (language->Name == "English") LanguageClick(item);
    }
  } catch (const std::exception& e) {
    // The runtime layer's errors and the standard library's alike (out of memory, a
    // failing system call). Untranslated when the dictionary is not usable, so the box
    // cannot fail on it too.
    LRMessageDlg(FDictionaryLoaded ? LR : nullptr, e.what(), mtError, {mbOK}, 0);
  }
  // A menu whose first language failed holds nothing to choose: it goes, so the start
  // does not fail on restoring a language.
  if (mmiLanguage->Visible() && mmiLanguage->Count() == 0) mmiLanguage->SetVisible(false);
}

std::string BrowseForFolder(TCustomForm* owner, const std::string& title, const std::string& initialDir) {
  try {
    return CurrentBackend().ChooseFolder(owner, title, initialDir);
  } catch (...) {
    return {};
  }
}

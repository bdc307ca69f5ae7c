#pragma once
// The window system behind the controls. Controls keep their own state and fire their own
// events; a backend shows them. The default is the headless backend: no windows at all,
// every modal thing answered by the test, text measured with a fixed metric. The Qt backend
// implements the same interface with real widgets.
//
// Peers: a control that is shown asks the backend for a peer (CreatePeer; nullptr means the
// backend needs none). The control tells the backend of every property change
// (PropertyChanged with the property's name, only while it has a peer) and destroys its
// peer (children's first) before it goes. A user action on a peer updates the control
// through its ordinary setters and fires the control's event (Click, SetChecked, SetText,
// SetSelStart, KeyDown, ...).
//
// Headless text metric (MeasureText), fixed and independent of the font:
//   - every byte is 6 pixels wide, every line 13 pixels high;
//   - lines end at CR LF, LF or CR; an empty text is one empty line (0 x 13);
//   - with ExpandTabs a tab moves to the next multiple of 8 characters (48 pixels);
//     without it a tab is an ordinary character;
//   - with WordBreak and a width above 0, a line is broken between words (at blanks) so that
//     it fits the width; the blanks at a break are dropped; a word longer than the width
//     stands alone on its line and makes the result wider than the width;
//   - the result is the widest line's width and the number of lines times 13.
// So the 52 letters A-Z a-z measure 312 x 13: an average character of 6 x 13.
// The headless screen is 1024 x 768 unless a test sets another size.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Graphics.h"

namespace controls {

class TControl;
class TCustomForm;
class TOpenDialog;
class TMenuItem;

// A backend's object behind one shown control (a widget).
class TPeer {
 public:
  virtual ~TPeer() = default;
};

enum class TTextFlag { WordBreak, ExpandTabs };
using TTextFlags = TSet<TTextFlag>;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
std::span<const std::string_view> EnumIdentifiers(TMsgDlgType);
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
std::span<const std::string_view> EnumIdentifiers(TMsgDlgBtn);
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
// The modal result of each button (mbHelp: 0).
int ModalResultOf(TMsgDlgBtn button);

// The platform's plain message box.
struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  TMsgDlgType Type = mtCustom;
  TMsgDlgButtons Buttons;
  int HelpContext = 0;
};

class TBackend {
 public:
  virtual ~TBackend() = default;
  virtual std::unique_ptr<TPeer> CreatePeer(TControl& control) = 0;
  virtual void PropertyChanged(TControl& control, std::string_view property) = 0;
  // Runs the user's part of a modal form until its ModalResult is set and it may close
  // (TCustomForm::ShowModal calls it after showing the form).
  virtual void RunModal(TCustomForm& form) = 0;
  // Runs the application's message loop until the main form has closed.
  virtual void RunMainLoop(TCustomForm& mainForm) = 0;
  virtual void ProcessEvents() = 0;
  // A folder picked by the user, or "" when cancelled; the chooser opens in initialDir
  // when it names a folder.
  virtual std::string ChooseFolder(TCustomForm* owner, const std::string& title,
                                   const std::string& initialDir) = 0;
  // Runs an open or save dialog; true and the dialog's FileName set when a file was chosen.
  virtual bool ChooseFile(TOpenDialog& dialog, bool save) = 0;
  // The plain message box; the modal result of the button pressed.
  virtual int MessageBox(const TMessageBoxRequest& request) = 0;
  // The application's standard error report.
  virtual void ShowException(const std::string& message, const std::string& title) = 0;
  virtual TSize MeasureText(const TFont& font, std::string_view text, int width, TTextFlags flags) = 0;
  virtual TSize ScreenSize() = 0;
  virtual void SetCursor(TCursor cursor) = 0;
  // The system's message-box font into font; false (font untouched) when the system
  // reports none, as the headless backend does.
  virtual bool MessageBoxFont(TFont& font) {
    (void)font;
    return false;
  }
  // The file image (.ico) of a standard system icon: 32513 stop sign, 32514 question mark,
  // 32515 exclamation, 32516 information. Empty when the backend has none (headless).
  virtual std::string StandardIcon(int id) {
    (void)id;
    return {};
  }
  // The program now speaks this language (an ISO 639 code such as "de"; "" or "en" for
  // English): the system's own dialogs and buttons follow it where they can.
  virtual void SetLanguage(const std::string& code) { (void)code; }
};

// The backend in use; InitControls installs the headless one unless another was set.
TBackend& CurrentBackend();
void SetBackend(std::unique_ptr<TBackend> backend);
bool HasBackend();

// The default backend: the test plays the user.
class THeadlessBackend : public TBackend {
 public:
  using ModalHandler = std::function<void(TCustomForm& form)>;

  // Handlers for the next ShowModal calls, taken in order; when none is queued the fallback
  // handler runs, and without one ShowModal raises rtl::Exception "No modal handler for %s".
  // A handler plays the user: it sets fields and presses a button (Press, or a button's
  // Click); when it returns with no modal result, the form is closed as by its close box
  // (ModalResult mrCancel). When the form refuses to close (OnCloseQuery), the next handler
  // is asked again, at most 16 times.
  void QueueModal(ModalHandler handler) { modal_.push_back(std::move(handler)); }
  void SetFallbackModal(ModalHandler handler) { fallback_ = std::move(handler); }
  // Plays the user on the main form while Application.Run runs; afterwards the main form
  // is closed (as by its close box) if it is still open.
  void SetMainLoopHandler(ModalHandler handler) { mainLoop_ = std::move(handler); }
  // Answers of the folder chooser ("" cancels; an empty queue cancels).
  void QueueFolder(std::string folder) { folders_.push_back(std::move(folder)); }
  // Answers of file dialogs ("" cancels; an empty queue cancels).
  void QueueFile(std::string fileName) { files_.push_back(std::move(fileName)); }
  // Modal results of the next message boxes; an empty queue presses the first button of
  // the box (in the order Yes, No, OK, Cancel, ...).
  void QueueMessageBoxAnswer(int modalResult) { answers_.push_back(modalResult); }
  void SetScreenSize(TSize size) { screen_ = size; }

  // Presses a control as the user would: only an enabled and visible one whose parents
  // are enabled and visible (else rtl::Exception "%s cannot be pressed"); then UserClick
  // (a button's Click applies its ModalResult to the form and fires OnClick).
  static void Press(TControl& control);
  // Chooses a menu item as the user would: only an enabled and visible one whose parent
  // items are enabled and visible; then Click.
  static void Press(TMenuItem& item);

  struct FolderRequest {
    const TCustomForm* Owner;
    std::string Title;
    std::string InitialDir;
  };
  struct ExceptionReport {
    std::string Message;
    std::string Title;
  };
  // What was asked, in order.
  std::vector<std::string> ModalForms;  // class names of the forms shown modally
  std::vector<FolderRequest> FolderRequests;
  std::vector<TMessageBoxRequest> MessageBoxes;
  std::vector<ExceptionReport> ExceptionReports;
  std::vector<TCursor> Cursors;        // every cursor set
  std::vector<std::string> Languages;  // every language code set
  int EventsProcessed = 0;

  std::unique_ptr<TPeer> CreatePeer(TControl&) override { return nullptr; }
  void PropertyChanged(TControl&, std::string_view) override {}
  void RunModal(TCustomForm& form) override;
  void RunMainLoop(TCustomForm& mainForm) override;
  void ProcessEvents() override { ++EventsProcessed; }
  std::string ChooseFolder(TCustomForm* owner, const std::string& title,
                           const std::string& initialDir) override;
  bool ChooseFile(TOpenDialog& dialog, bool save) override;
  int MessageBox(const TMessageBoxRequest& request) override;
  void ShowException(const std::string& message, const std::string& title) override;
  TSize MeasureText(const TFont& font, std::string_view text, int width, TTextFlags flags) override;
  TSize ScreenSize() override { return screen_; }
  void SetCursor(TCursor cursor) override { Cursors.push_back(cursor); }
  void SetLanguage(const std::string& code) override { Languages.push_back(code); }

  static constexpr int CharWidth = 6;
  static constexpr int LineHeight = 13;
  static constexpr int TabChars = 8;

 private:
  std::deque<ModalHandler> modal_;
  ModalHandler fallback_;
  ModalHandler mainLoop_;
  std::deque<std::string> folders_;
  std::deque<std::string> files_;
  std::deque<int> answers_;
  TSize screen_{1024, 768};
};

// The headless backend in use; raises rtl::Exception when another backend is installed.
THeadlessBackend& Headless();

}  // namespace controls

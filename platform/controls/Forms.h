#pragma once
// Forms, the application and the screen.
//
// A form class reads its definition (an embedded form file) in its constructor:
//
//     TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
//
// InitForm reads the definition registered for the class's name (components::ReadForm)
// and then runs OnCreate. A form is freed by its owner, or with components::Free (or a
// TFormPtr) so that OnDestroy runs while the form is still whole.
//
// Window events, in order: OnCreate (end of InitForm), OnResize and OnShow (when the form
// is shown), OnCloseQuery (when it is about to close: Close, or a modal result set while
// it is modal), OnClose, OnDestroy (before destruction). OnResize also follows every change
// of the form's size outside loading.
//
// The frame a form adds to its client area (Width = ClientWidth + 2 * 3, Height =
// ClientHeight + 22, + 19 with a main menu; no frame for bsNone) is a fixed metric of this
// layer; the client size is what a form file stores and what stays put.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

namespace controls {

class TMainMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
std::span<const std::string_view> EnumIdentifiers(TFormBorderStyle);
using TBorderStyle = TFormBorderStyle;  // controls use bsNone and bsSingle
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
std::span<const std::string_view> EnumIdentifiers(TBorderIcon);
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
std::span<const std::string_view> EnumIdentifiers(TPosition);
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

class TScrollingWinControl : public TWinControl {
  FW_CLASS(TScrollingWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}
};

class TScrollBox : public TScrollingWinControl {
  FW_CLASS(TScrollBox)
 public:
  explicit TScrollBox(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);

 private:
  TBorderStyle borderStyle_ = bsSingle;
};

class TCanvas {
 public:
  TFont* Font() { return &font_; }
  TSize TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  // The extent of text drawn into a rectangle of the given width (DrawText's measurement).
  TSize TextRectExtent(std::string_view text, int width, TTextFlags flags);

 private:
  TFont font_;
};

class TCustomForm : public TScrollingWinControl {
  FW_CLASS(TCustomForm)
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Reads the form's definition for its class name, then runs OnCreate.
  void InitForm();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  int ClientWidth() const override { return clientWidth_; }
  int ClientHeight() const override { return clientHeight_; }
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  // A sizeable form never gets smaller than the client size it was designed with (its
  // size when loading ended); 0 before that.
  int DesignedClientWidth() const { return designedWidth_; }
  int DesignedClientHeight() const { return designedHeight_; }
  bool Sizeable() const { return borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin; }
  void Loaded() override;
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* v);
  // The control that has the focus when the window shows (or at once, when it is shown);
  // null: the first control in tab order. Told to the backend as "ActiveControl".
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* v);
  TCanvas* Canvas() { return &canvas_; }
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(const TIcon* v) { icon_->Assign(v); }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& v) { helpFile_ = v; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int v) { textHeight_ = v; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool Modal() const { return modal_; }
  // Shows the form modally and returns its modal result; the form is hidden afterwards.
  virtual TModalResult ShowModal();
  // Asks the form to close: a modal form gets mrCancel; another one closes when
  // OnCloseQuery allows (the main form ends the application).
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // The dialog keys: Return presses the enabled, visible default button and Escape the
  // cancel button (as the user would). True when a button took the key.
  bool DialogKey(Word key);
  void SetVisible(bool v) override;
  // Runs OnDestroy (once) while the form is still whole.
  void BeforeDestruction() override;

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Notification(TComponent* AComponent, components::TOperation Operation) override;
  bool HasParent() const override { return false; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;

 protected:
  // Closes a modal form once its ModalResult is set; refused by OnCloseQuery, the modal
  // result goes back to 0.
  friend class THeadlessBackend;
  void CloseModal();
  int frameWidth() const;
  int frameHeight() const;

 private:
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int designedWidth_ = 0;
  int designedHeight_ = 0;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TWinControl* activeControl_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TCanvas canvas_;
  std::unique_ptr<TIcon> icon_ = std::make_unique<TIcon>();
  std::string helpFile_;
  bool keyPreview_ = false;
  bool scaled_ = true;
  int pixelsPerInch_ = ScreenPixelsPerInch;
  int textHeight_ = 13;
  bool oldCreateOrder_ = false;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool destroyed_ = false;
};

class TForm : public TCustomForm {
  FW_CLASS(TForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

class TApplication : public TComponent {
  FW_CLASS(TApplication)
 public:
  explicit TApplication(TComponent* AOwner);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  // The executable's full name.
  std::string ExeName() const;
  // Asks for the help topic of a context; OnHelp decides, false without a handler.
  bool HelpContext(int context);
  TCustomForm* MainForm() const { return mainForm_; }
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = new T(this);
    if (!mainForm_) mainForm_ = form;
    return form;
  }
  void SetMainForm(TCustomForm* form) { mainForm_ = form; }
  // Shows the main form and runs the message loop until it closes.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void ProcessMessages();
  // The standard error report: the message (with a final "." added when it ends in a
  // character above ".") under the application's title, an error box with OK.
  void ShowException(const std::exception& e);
  // Reports the exception being handled (call inside a catch block): OnException, or
  // ShowException.
  void HandleException(TObject* Sender);
  int MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                 TMsgDlgButtons buttons);

  TEvent<TObject*, const std::exception&> OnException;
  TEvent<int, bool&> OnHelp;  // context, handled
  void Notification(TComponent* AComponent, components::TOperation Operation) override;

 private:
  std::string title_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

class TScreen : public TComponent {
  FW_CLASS(TScreen)
 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
  int Width() const;
  int Height() const;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);

 private:
  TCursor cursor_ = crDefault;
};

// The application and the screen, made by InitControls and freed by DoneControls.
extern TApplication* Application;
extern TScreen* Screen;

// Start-up of this layer: installs the headless backend unless one is set, registers the
// control classes for the form reader and creates Application and Screen. DoneControls
// frees them (and every form the application owns) and removes the backend.
void InitControls();
void DoneControls();
// Registers every control class of this layer with the form reader (done by InitControls).
void RegisterControlClasses();

}  // namespace controls

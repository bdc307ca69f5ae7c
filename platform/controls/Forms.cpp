/*
 * Carries a form from reading its resource to closing it, and holds the application and screen
 * objects around it. InitControls supplies a backend when none is set; measuring, modal loops and
 * message boxes all go to it. A form's client and outer sizes are kept in step: the setters add
 * frameWidth and frameHeight and go through SetBounds, which stores the client size. Run shows the
 * main form and enters the backend's loop, while ShowModal does so for a single form, sharing
 * modal_ and modalResult_ with Close and CloseModal.
 */
#include "platform/controls/Forms.h"

#include <algorithm>

#include "platform/components/ClassBuilder.h"
#include "platform/components/FormResources.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// The unnamed argument only selects the overload. The array is static, so the returned span stays
// valid after the call.
std::span<const std::string_view> EnumIdentifiers(TFormBorderStyle) {
  static constexpr std::string_view names[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                               "bsDialog", "bsToolWindow", "bsSizeToolWin"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TBorderIcon) {
  static constexpr std::string_view names[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TPosition) {
  static constexpr std::string_view names[] = {"poDesigned",        "poDefault",        "poDefaultPosOnly",
                                               "poDefaultSizeOnly", "poScreenCenter",   "poDesktopCenter",
                                               "poMainFormCenter",  "poOwnerFormCenter"};
  return names;
}

TClass TScrollingWinControl::StaticClass() {
  // Built on the first call and kept until the program ends, so the address can serve as the
  // class's identity. Asking for the parent's info here makes sure that it is built first.
  static const TClassInfo info =
      TClassBuilder<TScrollingWinControl>("TScrollingWinControl", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TScrollBox::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TScrollBox>("TScrollBox", TScrollingWinControl::StaticClass())
          .Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
          .Default(bsSingle)
          .Property("Color", &TScrollBox::Color, &TScrollBox::SetColor)
          .Constants(ColorIdents())
          .Default(clBtnFace)
          .Property("Font", &TScrollBox::Font, &TScrollBox::SetFont)
          .Property("ParentFont", &TScrollBox::ParentFont, &TScrollBox::SetParentFont)
          .Default(1)
          .Property("TabOrder", &TScrollBox::TabOrder, &TScrollBox::SetTabOrder)
          .Default(-1)
          .Property("OnClick", &TScrollBox::OnClick)
          .Property("OnResize", &TScrollBox::OnResize)
          .Build();
  return &info;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  Changed("BorderStyle");
}

TSize TCanvas::TextExtent(std::string_view text) {
  return CurrentBackend().MeasureText(font_, text, 0, {});
}

TSize TCanvas::TextRectExtent(std::string_view text, int width, TTextFlags flags) {
  return CurrentBackend().MeasureText(font_, text, width, flags);
}

// --- TCustomForm ---

TClass TCustomForm::StaticClass() {
  // The defaults have to agree with what the constructor leaves: Visible 0 and ParentFont 0 match
  // its setVisibleFlag(false) and SetParentFont(false).
  static const TClassInfo info =
      TClassBuilder<TCustomForm>("TCustomForm", TScrollingWinControl::StaticClass())
          .Property("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible)
          .Default(0)
          .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
          .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Mask())
          .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
          .Default(bsSizeable)
          .Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption)
          .Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
          .Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
          .Property("Color", &TCustomForm::Color, &TCustomForm::SetColor)
          .Constants(ColorIdents())
          .Property("Font", &TCustomForm::Font, &TCustomForm::SetFont)
          .Property("ParentFont", &TCustomForm::ParentFont, &TCustomForm::SetParentFont)
          .Default(0)
          .Property("HelpFile", &TCustomForm::HelpFile, &TCustomForm::SetHelpFile)
          .Property("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon)
          .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
          .Default(0)
          .Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu)
          .Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
          .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
          .Default(poDesigned)
          .Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled)
          .Default(1)
          .Property("OnActivate", &TCustomForm::OnActivate)
          .Property("OnClick", &TCustomForm::OnClick)
          .Property("OnClose", &TCustomForm::OnClose)
          .Property("OnCloseQuery", &TCustomForm::OnCloseQuery)
          .Property("OnCreate", &TCustomForm::OnCreate)
          .Property("OnDblClick", &TCustomForm::OnDblClick)
          .Property("OnDestroy", &TCustomForm::OnDestroy)
          .Property("OnHide", &TCustomForm::OnHide)
          .Property("OnKeyDown", &TCustomForm::OnKeyDown)
          .Property("OnResize", &TCustomForm::OnResize)
          .Property("OnShow", &TCustomForm::OnShow)
          .Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
          .Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight)
          .Build();
  return &info;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // Controls start out visible, but a form must wait for SetVisible. Only the flag is set, so no
  // event fires during construction.
  setVisibleFlag(false);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  // Marks the form as being destroyed before its parts go; Notification checks that state and then
  // leaves the bounds alone when the menu is removed.
  Destroying();
}

void TCustomForm::InitForm() {
  // The resource is read first, so OnCreate, itself one of the properties read, finds the form's
  // components and values in place.
  components::ReadForm(*this);
  OnCreate(this);
}

int TCustomForm::frameWidth() const {
  return borderStyle_ == bsNone ? 0 : 6;
}
int TCustomForm::frameHeight() const {
  // The height beyond the client area: a bordered form with a menu adds 22 + 19 = 41, a bsNone
  // form with a menu only 19.
  return (borderStyle_ == bsNone ? 0 : 22) + (menu_ ? 19 : 0);
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A sizeable form never gets smaller than its designed client area plus the frame: designed 400
  // wide with a border, a request for 300 becomes 406. Other forms take the size as given.
  if (Sizeable()) {
    AWidth = std::max(AWidth, designedWidth_ + frameWidth());
    AHeight = std::max(AHeight, designedHeight_ + frameHeight());
  }
  // Stored before the base call, because that call can lay out the children, which must see the
  // new client area.
  clientWidth_ = AWidth - frameWidth();
  clientHeight_ = AHeight - frameHeight();
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // Taken after the base class has finished loading; from here on this client size is the lower
  // limit that SetBounds applies to a sizeable form.
  designedWidth_ = clientWidth_;
  designedHeight_ = clientHeight_;
}

void TCustomForm::SetClientWidth(int v) {
  SetBounds(Left(), Top(), v + frameWidth(), Height());
}
void TCustomForm::SetClientHeight(int v) {
  SetBounds(Left(), Top(), Width(), v + frameHeight());
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  // The client area keeps its size and the outer bounds change around it: going from bsNone to a
  // bordered style without a menu, a client area of 300 x 200 goes from 300 x 200 outside to 306 x
  // 222.
  int cw = clientWidth_, ch = clientHeight_;
  borderStyle_ = v;
  SetBounds(Left(), Top(), cw + frameWidth(), ch + frameHeight());
  Changed("BorderStyle");
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  borderIcons_ = v;
  Changed("BorderIcons");
}

void TCustomForm::SetPosition(TPosition v) {
  position_ = v;
  Changed("Position");
}

void TCustomForm::SetMenu(TMainMenu* v) {
  if (menu_ == v) return;
  int cw = clientWidth_, ch = clientHeight_;
  menu_ = v;
  // Asks to be told when the menu is freed, so that Notification can clear menu_ before it
  // dangles.
  if (v) v->FreeNotification(this);
  SetBounds(Left(), Top(), cw + frameWidth(), ch + frameHeight());
  Changed("Menu");
}

void TCustomForm::SetActiveControl(TWinControl* v) {
  if (v == activeControl_) return;
  // The registration moves along with the pointer: the old control no longer reports its removal
  // here, and the new one does, which lets Notification reset activeControl_.
  if (activeControl_) activeControl_->RemoveFreeNotification(this);
  activeControl_ = v;
  if (v) v->FreeNotification(this);
  Changed("ActiveControl");
}

void TCustomForm::Notification(TComponent* AComponent, components::TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation == components::opRemove && AComponent == activeControl_) activeControl_ = nullptr;
  if (Operation == components::opRemove && AComponent == menu_) {
    int cw = clientWidth_, ch = clientHeight_;
    // Cleared before the resize, since frameHeight counts the menu: the outer height drops by 19
    // and the client area stays as it was.
    menu_ = nullptr;
    if (!ComponentState().Contains(components::csDestroying))
      SetBounds(Left(), Top(), cw + frameWidth(), ch + frameHeight());
  }
}

void TCustomForm::SetVisible(bool v) {
  if (v == Visible()) return;
  // While loading, only the flag is stored: no centring, no peer and no events.
  if (Loading()) {
    setVisibleFlag(v);
    return;
  }
  if (v) {
    // Both centring positions are handled alike; on a 1024 x 768 screen a 320 x 240 form goes to
    // 352, 264. A form larger than the screen gets negative coordinates.
    if (position_ == poScreenCenter || position_ == poDesktopCenter) {
      TSize screen = CurrentBackend().ScreenSize();
      SetBounds((screen.cx - Width()) / 2, (screen.cy - Height()) / 2, Width(), Height());
    }
    // The flag is set before the peer is created, so the peer meets a form that already counts as
    // visible. OnResize then fires on each showing, even if the size is unchanged, and comes
    // before OnShow.
    setVisibleFlag(true);
    HandleNeeded();
    Changed("Visible");
    OnResize(this);
    OnShow(this);
  } else {
    setVisibleFlag(false);
    Changed("Visible");
    OnHide(this);
  }
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw rtl::Exception("Cannot make a visible window modal");
  // Both are set before the form is shown: a result chosen in OnShow is then kept, and a Close
  // called there already takes the modal path.
  modalResult_ = mrNone;
  modal_ = true;
  try {
    SetVisible(true);
    CurrentBackend().RunModal(*this);
  } catch (...) {
    // The same clean-up as on the normal path, so that a failed modal run leaves the form hidden
    // and ready for another ShowModal; the exception then goes on to the caller.
    modal_ = false;
    SetVisible(false);
    throw;
  }
  modal_ = false;
  SetVisible(false);
  // Read after the form is hidden, so an OnHide handler can still change the result.
  return modalResult_;
}

bool TCustomForm::CloseQuery() {
  // Closing is allowed unless a handler of OnCloseQuery says otherwise.
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

// Returns true only if a button was clicked. The search goes depth first in child order, and a
// hidden or disabled container rules out everything inside it, so of two default buttons the first
// one reached wins.
bool TCustomForm::DialogKey(Word key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  // The first button of the form's tree that answers the key.
  std::function<TButton*(TWinControl*)> find = [&](TWinControl* parent) -> TButton* {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!c->Visible() || !c->Enabled()) continue;
      if (auto* b = dynamic_cast<TButton*>(c); b && (key == VK_RETURN ? b->Default() : b->Cancel())) return b;
      if (auto* w = dynamic_cast<TWinControl*>(c))
        if (TButton* b = find(w)) return b;
    }
    return nullptr;
  };
  TButton* button = find(this);
  if (!button) return false;
  button->Click();
  return true;
}

// A refusal by OnCloseQuery, or caNone from OnClose, puts the result back to mrNone; otherwise the
// result already chosen stands. Hiding is left to ShowModal.
void TCustomForm::CloseModal() {
  if (!CloseQuery()) {
    modalResult_ = mrNone;
    return;
  }
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caNone) modalResult_ = mrNone;
}

void TCustomForm::Close() {
  // A modal form only gets its result here. CloseQuery and OnClose belong to CloseModal, so
  // running them here too would ask the user twice.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  OnClose(this, action);
  if (action == caNone) return;
  // Closing the main form also ends the application; this is asked for before the form is hidden
  // and OnHide fires.
  if (Application && Application->MainForm() == this) Application->Terminate();
  SetVisible(false);
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy fires once at most. The flag is set before the event, so a handler that leads back
  // here returns at once.
  if (destroyed_) return;
  destroyed_ = true;
  OnDestroy(this);
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Owned components that have no parent, such as dialogs, are reported first; the base class then
  // adds the child controls. The HasParent test keeps controls from being reported twice.
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
  TScrollingWinControl::GetChildren(proc, root);
}

TClass TForm::StaticClass() {
  static const TClassInfo info = TClassBuilder<TForm>("TForm", TCustomForm::StaticClass()).Build();
  return &info;
}

// --- TApplication ---

TClass TApplication::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TApplication>("TApplication", TComponent::StaticClass()).Build();
  return &info;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  std::string exe = ExeName();
  size_t slash = exe.find_last_of('/');
  title_ = slash == std::string::npos ? exe : exe.substr(slash + 1);
  // The title is the program's file name without its last extension: "/opt/demo/tool.v2.exe" gives
  // "tool.v2". A dot in first place is kept, so ".tool" does not become empty.
  if (size_t dot = title_.find_last_of('.'); dot != std::string::npos && dot > 0) title_.resize(dot);
}

std::string TApplication::ExeName() const {
  return rtl::ParamStr(0);
}

bool TApplication::HelpContext(int context) {
  bool handled = false;
  OnHelp(context, handled);
  return handled;
}

void TApplication::Run() {
  terminated_ = false;
  // Without a main form there is nothing to wait for, so the call returns without entering the
  // loop.
  if (!mainForm_) return;
  mainForm_->Show();
  CurrentBackend().RunMainLoop(*mainForm_);
  terminated_ = true;
}

void TApplication::ProcessMessages() {
  CurrentBackend().ProcessEvents();
}

void TApplication::ShowException(const std::exception& e) {
  std::string message = e.what();
  // A full stop is added after characters that sort above it, such as letters and digits, but not
  // after "." or "!". The cast makes the bytes of non-ASCII UTF-8 letters count as above it even
  // where char is signed.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  CurrentBackend().ShowException(message, title_);
}

void TApplication::HandleException(TObject* Sender) {
  try {
    // Rethrows the exception being handled to get at its type, so this may be called only from
    // inside a catch block; elsewhere the bare throw ends the program. Exceptions not derived from
    // std::exception pass on to the caller.
    throw;
  } catch (const std::exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                             TMsgDlgButtons buttons) {
  return CurrentBackend().MessageBox({text, caption, type, buttons, 0});
}

void TApplication::Notification(TComponent* AComponent, components::TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Keeps Run and Close from using a main form that has been freed.
  if (Operation == components::opRemove && AComponent == mainForm_) mainForm_ = nullptr;
}

// --- TScreen ---

TClass TScreen::StaticClass() {
  static const TClassInfo info = TClassBuilder<TScreen>("TScreen", TComponent::StaticClass()).Build();
  return &info;
}

int TScreen::Width() const {
  return CurrentBackend().ScreenSize().cx;
}
int TScreen::Height() const {
  return CurrentBackend().ScreenSize().cy;
}

void TScreen::SetCursor(TCursor v) {
  cursor_ = v;
  CurrentBackend().SetCursor(v);
}

void InitControls() {
  // A backend set beforehand is kept; the headless one only fills the gap. Calling again creates
  // no second Application or Screen.
  if (!HasBackend()) SetBackend(std::make_unique<THeadlessBackend>());
  RegisterControlClasses();
  if (!Application) Application = new TApplication(nullptr);
  if (!Screen) Screen = new TScreen(nullptr);
}

void DoneControls() {
  // The backend goes last, because components freed with the application may still need it. The
  // pointers are cleared so that InitControls can build everything anew and GuardedAction can tell
  // that no application is left.
  components::Free(Application);
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
  SetBackend(nullptr);
}

}  // namespace controls

/*
 * Keeps a form's top-level window and the form object in step, in both directions. Property
 * changes enter through Apply by name and are written to the window; moves, menu choices,
 * activation and closing enter through Message and are handed to the form. ApplyGuard marks the
 * first direction, so that UserGeometry does not take the program's own moves for the user's.
 * RebuildMenu builds the bar, its command ids and its shortcuts together. ApplyGeometry has to
 * follow a change of frame or bar, because both change the outer size that a given client size
 * needs.
 */
#include "platform/win32/Win32FormPeer.h"

#include <functional>

#include <commctrl.h>

#include "platform/win32/Win32Graphics.h"
#include "platform/win32/Win32Peers.h"
#include "platform/win32/Win32Text.h"

namespace win32backend {

namespace {

constexpr UINT kFirstMenuId = 1000;  // clear of the dialog commands IDOK and IDCANCEL

}  // namespace

// The size of 100 by 100 is provisional: ApplyAll sets the real one. Adopt runs after creation, so
// messages sent while the window is being created do not reach Message.
Win32FormPeer::Win32FormPeer(controls::TCustomForm& form) : Win32Peer(form), form_(form) {
  HWND window = CreateWindowExW(ExStyle(), kFormClass, L"", Style(), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window) Adopt(window);
}

Win32FormPeer::~Win32FormPeer() {
  // The handler captures this peer, so it must not stay on the menu after the peer is gone.
  if (hookedMenu_) hookedMenu_->OnChange = nullptr;
  // A form destroyed while shown modally would otherwise leave the other windows disabled.
  for (HWND w : disabled_)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  // A window destroys the menu attached to it. Detaching first leaves menu_ to the DestroyMenu
  // below, before the base destructor destroys the window.
  if (Handle()) SetMenu(Handle(), nullptr);
  if (menu_) DestroyMenu(menu_);
  if (icon_) DestroyIcon(icon_);
  if (tooltip_) DestroyWindow(tooltip_);
}

// Gives nullptr while the form has no window; ApplyHint then adds no hint.
HWND Win32FormPeer::Tooltip() {
  if (!tooltip_ && Handle()) {
    tooltip_ = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // A maximum width also makes the tooltip break its text into lines; without one it shows a
    // single line.
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(400));
  }
  return tooltip_;
}

// Derives the style from the form's properties alone, so bits that belong to the window's state,
// such as WS_VISIBLE, are not in it. Example: bsDialog with all three icons gives a caption and a
// system menu but neither box, since minimizing is ruled out for that style and maximizing needs a
// sizeable one.
DWORD Win32FormPeer::Style() const {
  const controls::TFormBorderStyle style = form_.BorderStyle();
  const controls::TBorderIcons icons = form_.BorderIcons();
  if (style == controls::bsNone) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD s = WS_CAPTION | WS_CLIPCHILDREN;
  if (icons.Contains(controls::biSystemMenu)) s |= WS_SYSMENU;
  const bool sizeable = style == controls::bsSizeable || style == controls::bsSizeToolWin;
  if (sizeable) s |= WS_THICKFRAME;
  if (style != controls::bsDialog && style != controls::bsToolWindow && style != controls::bsSizeToolWin &&
      icons.Contains(controls::biMinimize))
    s |= WS_MINIMIZEBOX;
  if (sizeable && icons.Contains(controls::biMaximize)) s |= WS_MAXIMIZEBOX;
  return s;
}

DWORD Win32FormPeer::ExStyle() const {
  const controls::TFormBorderStyle style = form_.BorderStyle();
  DWORD ex = WS_EX_CONTROLPARENT;
  if (style == controls::bsDialog) ex |= WS_EX_DLGMODALFRAME;
  if (style == controls::bsToolWindow || style == controls::bsSizeToolWin) ex |= WS_EX_TOOLWINDOW;
  return ex;
}

void Win32FormPeer::ApplyFrame() {
  HWND window = Handle();
  // Style() has no WS_VISIBLE, so writing it alone would clear the bit on a window that is being
  // shown.
  const DWORD visible = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & WS_VISIBLE;
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(Style() | visible));
  SetWindowLongPtrW(window, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle()));
  // Windows caches frame metrics; a style written by SetWindowLongPtrW takes effect on the frame
  // with SWP_FRAMECHANGED.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ApplyGeometry();
}

// Works from the client size outwards: the scaled client rectangle is grown by the frame and, if
// there is one, the menu bar. Left and Top are the corner of the outer window, not of the client
// area.
void Win32FormPeer::ApplyGeometry() {
  HWND window = Handle();
  if (!window) return;
  RECT r{0, 0, Scale(form_.ClientWidth()), Scale(form_.ClientHeight())};
  AdjustWindowRectEx(&r, Style(), menu_ != nullptr, ExStyle());
  SetWindowPos(window, nullptr, Scale(form_.Left()), Scale(form_.Top()), r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The way back from window to form, in unscaled units. Besides the program's own changes it
// ignores a hidden window and a minimized one, whose client size and position are not those of the
// form.
void Win32FormPeer::UserGeometry() {
  HWND window = Handle();
  if (!window || Applying() || !IsWindowVisible(window) || IsIconic(window)) return;
  RECT client, frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  const int w = Unscale(client.right), h = Unscale(client.bottom);
  const int x = Unscale(frame.left), y = Unscale(frame.top);
  // Stops here when nothing differs after unscaling, so a move that rounds to the same values does
  // not count as a change.
  if (w == form_.ClientWidth() && h == form_.ClientHeight() && x == form_.Left() && y == form_.Top()) return;
  FromUser([&] {
    // A form that is not sizeable takes the new position only; its client size stays as the
    // program set it.
    if (form_.Sizeable()) {
      form_.SetClientWidth(w);
      form_.SetClientHeight(h);
    }
    // Width and Height are read after the client size was set, so they already belong to the new
    // size.
    form_.SetBounds(x, y, form_.Width(), form_.Height());
  });
}

// Moves the change handler from the menu hooked before to the form's present one. RebuildMenu
// calls it first, so a form given another menu no longer rebuilds on changes of the old one.
void Win32FormPeer::HookMenu() {
  controls::TMainMenu* menu = form_.Menu();
  if (hookedMenu_ == menu) return;
  if (hookedMenu_) hookedMenu_->OnChange = nullptr;
  hookedMenu_ = menu;
  if (menu) menu->OnChange = [this](components::TObject*) { RebuildMenu(); };
}

void Win32FormPeer::RebuildMenu() {
  HWND window = Handle();
  if (!window) return;
  HookMenu();
  // The old menu is still attached to the window here. It is destroyed after SetMenu has replaced
  // it, and its popups go with it.
  HMENU old = menu_;
  menu_ = nullptr;
  menuItems_.clear();
  shortCuts_.clear();
  if (controls::TMainMenu* menu = form_.Menu()) {
    // Ids are dealt out anew at each rebuild, an item before its children: a first bar item gets
    // 1000, its two entries 1001 and 1002, the next bar item 1003. Lines and hidden items take
    // none.
    UINT nextId = kFirstMenuId;
    std::function<void(HMENU, controls::TMenuItem*, bool)> fill = [&](HMENU into, controls::TMenuItem* parent,
                                                                      bool bar) {
      for (int i = 0; i < parent->Count(); ++i) {
        controls::TMenuItem* item = parent->Items(i);
        // Skipping a hidden item skips its whole submenu, shortcuts included.
        if (!item->Visible()) continue;
        const std::wstring caption = ToWide(item->Caption());
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        if (item->IsLine()) {
          info.fMask = MIIM_FTYPE;
          info.fType = MFT_SEPARATOR;
        } else {
          info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
          info.fType = MFT_STRING | (item->RadioItem() ? MFT_RADIOCHECK : 0);
          info.fState = (item->Enabled() ? MFS_ENABLED : MFS_DISABLED) | (item->Checked() ? MFS_CHECKED : 0) |
                        (item->Default() ? MFS_DEFAULT : 0);
          info.wID = nextId;
          menuItems_[nextId++] = item;
          // When two enabled items share a shortcut, the later one in menu order replaces the
          // earlier.
          if (item->ShortCut() != 0 && item->Enabled()) shortCuts_[item->ShortCut()] = item;
          // An item of the bar gets a popup even when it has no entries.
          if (item->Count() > 0 || bar) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = CreatePopupMenu();
            fill(info.hSubMenu, item, false);
          }
        }
        InsertMenuItemW(into, static_cast<UINT>(GetMenuItemCount(into)), TRUE, &info);
      }
    };
    menu_ = CreateMenu();
    fill(menu_, menu->Items(), true);
  }
  // With no menu on the form, menu_ is null here and the call removes the bar.
  SetMenu(window, menu_);
  if (old) DestroyMenu(old);
  DrawMenuBar(window);
  // The bar takes its height from the outer window, so the size is computed again to keep the
  // client size.
  ApplyGeometry();
}

// The map reflects the last rebuild, so the item and its ancestors are checked again at the time
// of the key. An enabled entry under a disabled parent therefore gives nullptr.
controls::TMenuItem* Win32FormPeer::ShortCutItem(int shortCut) const {
  auto it = shortCuts_.find(shortCut);
  if (it == shortCuts_.end()) return nullptr;
  for (controls::TMenuItem* i = it->second; i; i = i->Parent())
    if (!i->Enabled() || !i->Visible()) return nullptr;
  return it->second;
}

void Win32FormPeer::ChooseMenuItem(controls::TMenuItem* item) {
  controls::GuardedAction(nullptr, [item] { item->Click(); });
}

// Tab order is carried by the z-order of sibling windows, which the dialog keys follow. For A, B,
// C the first goes to the top, B behind A and C behind B. The chain starts afresh for each parent,
// because z-order is kept among siblings.
void Win32FormPeer::ApplyTabOrder() {
  std::function<void(controls::TWinControl*)> walk = [&](controls::TWinControl* parent) {
    HWND after = HWND_TOP;
    for (controls::TWinControl* c : parent->TabList()) {
      if (Win32Peer* p = Of(c); p && p->Handle()) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(p->Handle(), GWL_STYLE));
        const DWORD want = c->TabStop() ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (want != style) SetWindowLongPtrW(p->Handle(), GWL_STYLE, static_cast<LONG_PTR>(want));
        SetWindowPos(p->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = p->Handle();
      }
      walk(c);
    }
  };
  walk(&form_);
}

// Searches depth first in tab order. A disabled or hidden control rules out everything inside it,
// and a container that is no tab stop is entered for its children. If nothing takes the focus, the
// form's own window does.
void Win32FormPeer::FocusFirst() {
  std::function<bool(controls::TWinControl*)> walk = [&](controls::TWinControl* parent) {
    for (controls::TWinControl* c : parent->TabList()) {
      Win32Peer* p = Of(c);
      if (!p || !p->Handle() || !c->Showing() || !c->Enabled()) continue;
      if (c->TabStop()) {
        SetFocus(p->Handle());
        return true;
      }
      if (walk(c)) return true;
    }
    return false;
  };
  if (!walk(&form_)) SetFocus(Handle());
}

void Win32FormPeer::Rescale(const RECT* suggested) {
  std::function<void(controls::TControl*)> walk = [&](controls::TControl* c) {
    // The form's own peer is left out, since its font is applied before the walk and its geometry
    // after it.
    if (Win32Peer* p = Of(c); p && p != this) {
      p->Apply("Font");
      p->Apply("Bounds");
    }
    if (auto* w = dynamic_cast<controls::TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) walk(w->Controls(i));
  };
  // The moves below come from the program; without the guard UserGeometry would write them back
  // into the form as the user's.
  ApplyGuard guard(*this);
  Win32Peer::Apply("Font");
  walk(&form_);
  if (suggested)
    SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes last, so the window ends with the form's client size at the new density, not with the
  // size suggested by the system.
  ApplyGeometry();
}

void Win32FormPeer::Apply(std::string_view property) {
  HWND window = Handle();
  if (!window) return;
  ApplyGuard guard(*this);
  if (property == "Text") {
    SetTextIfDifferent(ToWide(form_.Caption()));
  } else if (property == "Bounds") {
    ApplyGeometry();
  } else if (property == "BorderStyle" || property == "BorderIcons") {
    ApplyFrame();
  } else if (property == "Menu") {
    RebuildMenu();
  } else if (property == "Visible") {
    if (form_.Visible()) {
      ApplyTabOrder();
      ApplyGeometry();
      // Entered only when the window goes from hidden to shown, so setting Visible again does not
      // collect windows a second time.
      if (!IsWindowVisible(window) && form_.Modal()) {
        // The program's other windows wait for this one.
        HWND owner = GetActiveWindow();
        // For a top-level window this sets the owner, and Windows keeps an owned window above its
        // owner.
        if (owner && owner != window)
          SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM data) -> BOOL {
              auto* self = reinterpret_cast<Win32FormPeer*>(data);
              // Windows already disabled are not recorded. If modal form A has disabled the main
              // window and then opens modal form B, B records A alone; closing B enables A, and
              // the main window goes on waiting for A.
              if (w != self->Handle() && IsWindowVisible(w) && IsWindowEnabled(w)) {
                EnableWindow(w, FALSE);
                self->disabled_.push_back(w);
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
      }
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      // Activation may already have put the focus on a control through WM_ACTIVATE; that choice is
      // kept.
      if (!IsChild(window, GetFocus())) FocusFirst();
    } else {
      // The others first, so that activation goes back to them.
      for (HWND w : disabled_)
        if (IsWindow(w)) EnableWindow(w, TRUE);
      disabled_.clear();
      ShowWindow(window, SW_HIDE);
    }
  } else if (property == "TabOrder") {
    ApplyTabOrder();
  } else if (property == "Color") {
    // Asking for an erase brings WM_ERASEBKGND, which paints the new colour.
    InvalidateRect(window, nullptr, TRUE);
  } else {
    Win32Peer::Apply(property);
  }
}

// Visible comes last, so the window first appears with its frame, text, icon and menu in place.
void Win32FormPeer::ApplyAll() {
  ApplyGuard guard(*this);
  ApplyFrame();
  Win32Peer::Apply("Font");
  Apply("Text");
  if (!form_.Icon()->Empty()) {
    icon_ = IconFromIco(form_.Icon()->Bytes(), GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (icon_) {
      // The window does not take over the icon: icon_ keeps it until the destructor. The same
      // handle serves for both sizes.
      SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
      SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
  }
  RebuildMenu();
  ApplyGeometry();
  Apply("Visible");
}

// True means that result is the answer and default handling is skipped; false lets SubclassProc
// pass the message on.
bool Win32FormPeer::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_CLOSE:
      // The form decides; it hides the window itself when it may close.
      controls::GuardedAction(&form_, [this] { form_.Close(); });
      // Default handling of WM_CLOSE would destroy the window, whatever the form decided.
      result = 0;
      return true;
    case WM_SIZE:
    case WM_MOVE:
      UserGeometry();
      return false;
    case WM_GETMINMAXINFO:
      if (form_.Sizeable()) {
        // Never below the designed size.
        RECT r{0, 0, Scale(std::max(0, form_.DesignedClientWidth())),
               Scale(std::max(0, form_.DesignedClientHeight()))};
        AdjustWindowRectEx(&r, Style(), menu_ != nullptr, ExStyle());
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The limit is for the outer window in pixels, so the designed client size is scaled and
        // grown by the frame and bar.
        info->ptMinTrackSize.x = r.right - r.left;
        info->ptMinTrackSize.y = r.bottom - r.top;
        result = 0;
        return true;
      }
      return false;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Handle(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, BrushOf(form_.Color()));
      result = TRUE;
      return true;
    }
    case DM_GETDEFID:
      // No default id: Return comes as IDOK, which presses the form's default button.
      result = 0;
      return true;
    case WM_COMMAND:
      // A null lParam with a high word of 0 or 1 means a menu or an accelerator. Notices of child
      // controls carry their window in lParam and go to the base class.
      if (lParam == 0 && HIWORD(wParam) <= 1) {
        const UINT id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
          controls::PressFormButton(form_, id == IDCANCEL);
          result = 0;
          return true;
        }
        auto it = menuItems_.find(id);
        if (it != menuItems_.end()) {
          ChooseMenuItem(it->second);
          result = 0;
          return true;
        }
      }
      return Win32Peer::Message(message, wParam, lParam, result);
    case WM_ACTIVATE:
      // A window that is not a dialog keeps its focused control across deactivation itself.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered on leaving and used again on return.
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        // The remembered control may have been destroyed or moved to another window in the
        // meantime, so it is checked before use.
        if (lastFocus_ && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_))
          SetFocus(lastFocus_);
        else
          FocusFirst();
      }
      result = 0;
      return true;
    case WM_DPICHANGED:
      Rescale(reinterpret_cast<const RECT*>(lParam));
      result = 0;
      return true;
    default:
      return Win32Peer::Message(message, wParam, lParam, result);
  }
}

}  // namespace win32backend

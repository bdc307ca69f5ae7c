// The Win32 backend binds controls to the system's windows: bounds, captions, hints and
// state go both ways; the dialog keys end a modal loop on the default and the cancel button; the
// check list box ticks by mouse and space; radio menu items reach their handler and show
// their mark and shortcuts reach theirs; a bit button shows its glyph; anchors follow a resize by the user;
// the tab order is the controls'; the message box font, the standard icons and the text metric come from the
// system.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32FormPeer.h"
#include "platform/win32/Win32Graphics.h"
#include "platform/win32/Win32Text.h"
#include "tests/support/BindingDialog.h"

#include <commctrl.h>

namespace {

using namespace controls;
using testsupport::MakeControl;
using win32backend::Win32Peer;

HWND WindowOf(const TControl* c) {
  Win32Peer* peer = Win32Peer::Of(c);
  if (!peer || !peer->Handle()) throw std::runtime_error("no window for " + c->Name());
  return peer->Handle();
}

std::string TextOf(HWND w) {
  wchar_t buffer[512] = {};
  GetWindowTextW(w, buffer, 512);
  return win32backend::FromWide(buffer);
}

RECT BoundsInParent(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Runs the queued messages, as the loop would between the user's actions.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win32backend::DispatchOne(&msg);
}

// A 24-bit .bmp file of width x height whose pixel colour comes from colour(x, y).
template <class F>
std::string Bmp(int width, int height, F colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const int size = 54 + stride * height;
  std::string b(static_cast<size_t>(size), '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, height - 1 - y);  // rows bottom-up
      const size_t at = 54 + static_cast<size_t>(y * stride + x * 3);
      b[at] = static_cast<char>(GetBValue(c));
      b[at + 1] = static_cast<char>(GetGValue(c));
      b[at + 2] = static_cast<char>(GetRValue(c));
    }
  return b;
}

class Win32Binding : public ::testing::Test, public testsupport::TBindingDialog {
 protected:
  void SetUp() override {
    win32backend::InstallWin32Backend();
    InitControls();
    Build();
  }
  void TearDown() override { DoneControls(); }
  int Scale(int v) const { return Win32Peer::Of(form)->Scale(v); }
};

TEST_F(Win32Binding, WindowsTakeTheDesignedBoundsAndCaptionsAndFollowTheModel) {
  form->Show();
  HWND window = WindowOf(form);
  // The program is aware of the density: the peer scales by the screen's own.
  HDC screen = GetDC(nullptr);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(Win32Peer::Of(form)->Dpi(), screenDpi);
  if (const char* expected = std::getenv("FORMWRIGHT_EXPECT_DPI")) {
    EXPECT_EQ(screenDpi, std::atoi(expected));
  }
  EXPECT_EQ(TextOf(window), "Item");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scale(300));
  EXPECT_EQ(client.bottom, Scale(200));
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);  // a fixed frame

  const RECT e = BoundsInParent(WindowOf(edit));
  EXPECT_EQ(e.left, Scale(5));
  EXPECT_EQ(e.top, Scale(20));
  EXPECT_EQ(e.right - e.left, Scale(290));
  EXPECT_EQ(TextOf(WindowOf(ok)), "&OK");

  // Model to window, at once.
  edit->SetText("Flat");
  ok->SetEnabled(false);
  backup->SetChecked(true);
  EXPECT_EQ(TextOf(WindowOf(edit)), "Flat");
  EXPECT_FALSE(IsWindowEnabled(WindowOf(ok)));
  EXPECT_EQ(SendMessageW(WindowOf(backup), BM_GETCHECK, 0, 0), BST_CHECKED);
  // Window to model, with the control's events: typed keys, then a click on the box.
  log.clear();
  SendMessageW(WindowOf(edit), EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"Hot")) SendMessageW(WindowOf(edit), WM_CHAR, c, 0);
  EXPECT_EQ(edit->Text(), "Hot");
  SendMessageW(WindowOf(backup), BM_CLICK, 0, 0);
  EXPECT_FALSE(backup->Checked());
  EXPECT_EQ(SendMessageW(WindowOf(backup), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(log, (std::vector<std::string>{"change H", "change Ho", "change Hot", "backup off"}));
  // The caret of the typed text reaches the control.
  Pump();
  EXPECT_EQ(edit->SelStart(), 3);
  // A hint shows as the tooltip of the control's window while ShowHint is on.
  ok->SetHint("Keep the rule");
  ok->SetShowHint(true);
  HWND tips = dynamic_cast<win32backend::Win32FormPeer*>(Win32Peer::Of(form))->Tooltip();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t tipText[80] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(WindowOf(ok));
  tool.lpszText = tipText;
  SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(tipText), L"Keep the rule");
  ok->SetShowHint(false);
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 0);
  // A control made after the window is shown gets its window.
  auto* late = MakeControl<TLabel>(form, form, "lblLate", 5, 5, 60, 13);
  late->SetCaption("&Title");
  EXPECT_TRUE(IsWindowVisible(WindowOf(late)));
  EXPECT_EQ(TextOf(WindowOf(late)), "&Title");
}

TEST_F(Win32Binding, ModalLoopEndsOnTheDefaultAndTheCancelButton) {
  struct Case {
    WPARAM key;
    TModalResult result;
  };
  for (const Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
    form->OnShow = [&](components::TObject*) {
      // The keys arrive once the modal loop runs, at the focused edit field.
      HWND target = WindowOf(edit);
      PostMessageW(target, WM_KEYDOWN, c.key, 1);
      PostMessageW(target, WM_KEYUP, c.key, 0xC0000001);
    };
    EXPECT_EQ(form->ShowModal(), c.result) << c.key;
    EXPECT_FALSE(IsWindowVisible(WindowOf(form)));
  }
}

TEST_F(Win32Binding, AModalFormDisablesTheOtherWindowsWhileItIsShown) {
  auto* owner = new TForm(Application);
  owner->SetClientWidth(200);
  owner->SetClientHeight(100);
  owner->SetCaption("Owner");
  owner->Show();
  bool ownerEnabledMeanwhile = true;
  form->OnShow = [&](components::TObject*) {
    ownerEnabledMeanwhile = IsWindowEnabled(WindowOf(owner));
    PostMessageW(WindowOf(form), WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(owner)));
}

TEST_F(Win32Binding, CheckListTicksByMouseAndSpaceAndKeysReachTheHandler) {
  auto* list = MakeControl<TCheckListBox>(form, form, "chklbxDelete", 5, 90, 260, 70);
  for (const char* rule : {"Flat", "CharSet", "HotTrack"}) list->Items()->Add(rule);
  list->SetChecked(0, true);
  list->OnClickCheck = [&](components::TObject*) {
    log.push_back("check row " + std::to_string(list->ItemIndex()) +
                  (list->Checked(list->ItemIndex()) ? " on" : " off"));
  };
  list->OnKeyDown = [&](components::TObject*, Word& key, TShiftState) {
    log.push_back("key " + std::to_string(key));
  };
  form->Show();
  HWND hlist = WindowOf(list);
  EXPECT_EQ(SendMessageW(hlist, LB_GETCOUNT, 0, 0), 3);
  // A click into the tick area of the second row.
  RECT row;
  SendMessageW(hlist, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM(row.left + Scale(6), (row.top + row.bottom) / 2);
  SendMessageW(hlist, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hlist, WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(list->Checked(1));
  // Keys go through the loop's dispatch, as typed keys do.
  SetFocus(hlist);
  for (WPARAM k : {WPARAM(VK_SPACE), WPARAM(VK_INSERT), WPARAM(VK_RETURN), WPARAM(VK_DELETE)}) {
    PostMessageW(hlist, WM_KEYDOWN, k, 1);
    PostMessageW(hlist, WM_KEYUP, k, 0xC0000001);
  }
  Pump();
  EXPECT_FALSE(list->Checked(1));
  EXPECT_EQ(log, (std::vector<std::string>{"check row 1 on", "key 32", "check row 1 off", "key 45", "key 13",
                                           "key 46"}));
}

TEST_F(Win32Binding, RadioMenuItemsReachTheirHandlerAndShowTheirMark) {
  auto* menu = new TMainMenu(form);
  auto* language = new TMenuItem(form);
  language->SetCaption("&Language");
  menu->Items()->Add(language);
  form->SetMenu(menu);
  std::vector<std::string> clicked;
  for (const char* name : {"English", "Deutsch"}) {
    auto* item = new TMenuItem(form);
    item->SetCaption(name);
    item->SetRadioItem(true);
    item->OnClick = [&clicked, item](components::TObject*) {
      clicked.push_back(item->Caption());
      item->SetChecked(true);
    };
    language->Add(item);
  }
  form->Show();
  HWND window = WindowOf(form);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.bottom, Scale(200));  // the bar lies outside the client area
  HMENU sub = GetSubMenu(GetMenu(window), 0);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, 1), 0), 0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Deutsch"}));
  // The menu was built again with the mark on the chosen item, drawn as a radio mark.
  sub = GetSubMenu(GetMenu(window), 0);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(sub, 1, TRUE, &info));
  EXPECT_TRUE(info.fState & MFS_CHECKED);
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  ASSERT_TRUE(GetMenuItemInfoW(sub, 0, TRUE, &info));
  EXPECT_FALSE(info.fState & MFS_CHECKED);
}

TEST_F(Win32Binding, AnchoredControlsFollowTheUsersResize) {
  form->SetBorderStyle(bsSizeable);
  ok->SetAnchors({akRight, akBottom});
  edit->SetAnchors({akLeft, akTop, akRight});
  form->Loaded();  // as at the end of reading a form file: the designed size is taken
  form->Show();
  HWND window = WindowOf(form);
  RECT frame;
  GetWindowRect(window, &frame);
  // The user drags the frame 100 pixels wider and 50 higher.
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + Scale(100),
               frame.bottom - frame.top + Scale(50), SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(form->ClientHeight(), 250);
  EXPECT_EQ(ok->Left(), 240);
  EXPECT_EQ(ok->Top(), 220);
  EXPECT_EQ(edit->Width(), 390);
  const RECT b = BoundsInParent(WindowOf(ok));
  EXPECT_EQ(b.left, Scale(240));
  EXPECT_EQ(b.top, Scale(220));
  // Never below the designed size.
  SetWindowPos(window, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  GetClientRect(window, &frame);
  EXPECT_EQ(frame.right, Scale(300));
  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT designed{0, 0, Scale(300), Scale(200)};
  AdjustWindowRectEx(&designed, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  EXPECT_EQ(limits.ptMinTrackSize.x, designed.right - designed.left);
}

TEST_F(Win32Binding, ABitButtonShowsTheFirstImageOfItsGlyph) {
  auto* add = MakeControl<TBitBtn>(form, form, "bbnAdd", 5, 100, 90, 25);
  add->SetCaption("&Add...");
  add->SetNumGlyphs(2);
  // Two 16 x 16 images side by side on a olive ground, the bottom-left pixel's colour.
  TBitmap glyph;
  glyph.LoadFromBytes(Bmp(32, 16, [](int x, int y) {
    return (x % 16 > 3 && x % 16 < 12 && y > 3 && y < 12) ? (x < 16 ? RGB(0, 0, 255) : RGB(128, 128, 128))
                                                          : RGB(128, 128, 0);
  }));
  add->SetGlyph(&glyph);
  form->Show();
  BUTTON_IMAGELIST list{};
  ASSERT_TRUE(SendMessageW(WindowOf(add), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
  ASSERT_NE(list.himl, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list.himl), 1);
  int w = 0, h = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list.himl, &w, &h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(list.uAlign, static_cast<UINT>(BUTTON_IMAGELIST_ALIGN_LEFT));
  EXPECT_EQ(TextOf(WindowOf(add)), "&Add...");
  // The ground is transparent, the picture is not: drawn on white, the corner stays white
  // and the middle is the first image's blue.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ImageList_Draw(list.himl, 0, dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 8, 8), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// What the folder dialog shows selected, read by a timer inside its loop: the dialog
// selects the folder once its tree is filled down to it, which takes a while on a busy
// machine, so the timer looks again (for twenty seconds at most) until the expected name
// is selected, then cancels the dialog.
std::wstring chooserSelection;
std::wstring chooserExpected;
bool chooserSeen = false;
int chooserLooks = 0;

void CALLBACK ReadChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM data) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(data) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  chooserSeen = true;
  if (HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr)) {
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    wchar_t text[260] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 260;
    if (item && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) chooserSelection = text;
  }
  // The dialog walks its tree down to the folder after it shows; on a loaded machine that
  // takes a while: up to a minute.
  if (chooserSelection != chooserExpected && ++chooserLooks < 300) return;
  KillTimer(nullptr, timer);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(Win32Binding, FolderDialogOpensInTheGivenFolderAndCancelGivesNothing) {
  form->Show();
  // A folder of a recognisable name, given with a trailing separator as the window has it.
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "FormwrightChooser";
  CreateDirectoryA(folder.c_str(), nullptr);
  chooserSelection.clear();
  chooserExpected = L"FormwrightChooser";
  chooserSeen = false;
  chooserLooks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, ReadChooser);
  const std::string chosen = CurrentBackend().ChooseFolder(form, "Select directory", folder + "\\");
  KillTimer(nullptr, timer);
  RemoveDirectoryA(folder.c_str());
  EXPECT_TRUE(chooserSeen);
  EXPECT_EQ(chooserSelection, L"FormwrightChooser");
  EXPECT_EQ(chosen, "");
}

TEST_F(Win32Binding, AMenuShortcutClicksItsItemOnlyWhileItCanBeChosen) {
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  auto* open = new TMenuItem(form);
  open->SetCaption("&Open");
  open->SetShortCut(0x4000 | 'O');  // Ctrl+O
  int clicks = 0;
  open->OnClick = [&clicks](components::TObject*) { ++clicks; };
  file->Add(open);
  form->SetMenu(menu);
  form->Show();
  auto press = [&](bool ctrl) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageW(WindowOf(edit), WM_KEYDOWN, 'O', 1);
    Pump();
    BYTE none[256] = {};
    SetKeyboardState(none);
  };
  press(true);
  EXPECT_EQ(clicks, 1);
  press(false);  // O alone is typed into the field
  EXPECT_EQ(clicks, 1);
  file->SetEnabled(false);  // an item under a disabled one cannot be chosen
  press(true);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Win32Binding, TabOrderIsTheControlsOrder) {
  // Made in the order edit, ok, cancel, backup; the tab order puts the box second.
  backup->SetTabOrder(1);
  form->Show();
  HWND window = WindowOf(form);
  std::vector<std::string> order;
  HWND at = WindowOf(edit);
  for (int i = 0; i < 4; ++i) {
    order.push_back(Win32Peer::OfWindow(at)->Control().Name());
    at = GetNextDlgTabItem(window, at, FALSE);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"edtTitle", "cbxBackup", "bbnOk", "bbnCancel"}));
}

TEST(Win32System, MessageBoxFontIconsAndTextMetricComeFromTheSystem) {
  win32backend::Win32Backend backend;
  TFont font;
  ASSERT_TRUE(backend.MessageBoxFont(font));
  EXPECT_FALSE(font.Name().empty());
  EXPECT_NE(font.Height(), 0);
  // The standard icons as .ico files the image control shows again: 32 pixels as
  // designed, drawn from an image of the screen's density where that is larger.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  for (int id : {32513, 32514, 32515, 32516}) {
    const std::string ico = backend.StandardIcon(id);
    int w = 0, h = 0;
    ASSERT_TRUE(win32backend::IcoSize(ico, w, h)) << id;
    EXPECT_EQ(w, 32) << id;
    EXPECT_EQ(h, 32) << id;
    const int images = static_cast<unsigned char>(ico[4]);
    EXPECT_EQ(images, dpi > 96 ? 2 : 1) << id;
    const int shown = MulDiv(32, dpi, 96);
    HICON icon = win32backend::IconFromIco(ico, shown, shown);
    ASSERT_NE(icon, nullptr) << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, shown) << id;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_EQ(backend.StandardIcon(1), "");
  // Real metrics: a proportional face, lines stacked, words broken to a width.
  const TSize wide = backend.MeasureText(font, "WWWW", 0, {});
  const TSize narrow = backend.MeasureText(font, "iiii", 0, {});
  EXPECT_GT(wide.cx, narrow.cx);
  // (Measured at the screen's density and given at 96 dots per inch: a pixel of rounding.)
  const TSize two = backend.MeasureText(font, "WWWW\r\nii", 0, {});
  EXPECT_EQ(two.cx, wide.cx);
  EXPECT_NEAR(two.cy, 2 * wide.cy, 1);
  const TSize broken = backend.MeasureText(font, "WWWW WWWW WWWW", wide.cx + 4, {TTextFlag::WordBreak});
  EXPECT_LE(broken.cx, wide.cx + 4);
  EXPECT_NEAR(broken.cy, 3 * wide.cy, 1);
}

TEST(Win32Text, TextsCrossInTheCodePageAndPathsInUtf8) {
  EXPECT_EQ(win32backend::ToWide("Gr\xFC\xDF"), L"Gr\u00FC\u00DF");  // the ANSI page 1252
  EXPECT_EQ(win32backend::FromWide(L"Gr\u00FC\u00DF"), "Gr\xFC\xDF");
  EXPECT_EQ(win32backend::LinesToWide("a\nb\rc\r\nd"), L"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(win32backend::PathToWide("C:\\F\xC3\xBC"), L"C:\\F\u00FC");
  EXPECT_EQ(win32backend::PathFromWide(L"C:\\F\u00FC"), "C:\\F\xC3\xBC");
  EXPECT_EQ(win32backend::WithoutAccel("&Save && close"), L"Save & close");
}

}  // namespace

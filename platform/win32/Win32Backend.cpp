#include "platform/win32/Win32Backend.h"

#include "platform/win32/Win32FormPeer.h"
#include "platform/win32/Win32Graphics.h"
#include "platform/win32/Win32Peers.h"
#include "platform/win32/Win32Text.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace win32backend {

namespace {

// The program's plain windows pass their children's notices to their parent, so that a
// notice reaches the peer that holds the window (a scroll box's canvas, for one).
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (!Win32Peer::OfWindow(window) && GetParent(window))
        return SendMessageW(GetParent(window), message, wParam, lParam);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

Win32FormPeer* FormPeerOf(HWND window) {
  if (!window) return nullptr;
  return dynamic_cast<Win32FormPeer*>(Win32Peer::OfWindow(GetAncestor(window, GA_ROOT)));
}

controls::TShiftState ShiftNow() {
  controls::TShiftState shift;
  if (GetKeyState(VK_SHIFT) & 0x8000) shift.Include(controls::ssShift);
  if (GetKeyState(VK_CONTROL) & 0x8000) shift.Include(controls::ssCtrl);
  if (GetKeyState(VK_MENU) & 0x8000) shift.Include(controls::ssAlt);
  return shift;
}

// The control that a key message is for: its window's, or (for the edit field inside a
// combo box) its parent's.
controls::TWinControl* KeyControlOf(HWND window) {
  for (int i = 0; window && i < 2; ++i, window = GetParent(window))
    if (Win32Peer* peer = Win32Peer::OfWindow(window))
      return dynamic_cast<controls::TWinControl*>(&peer->Control());
  return nullptr;
}

// What a modal form's closing does once its ModalResult is set: OnCloseQuery may refuse (the
// result goes back to none), OnClose may keep it open.
void CloseModalForm(controls::TCustomForm& form) {
  if (!form.CloseQuery()) {
    form.SetModalResult(controls::mrNone);
    return;
  }
  controls::TCloseAction action = controls::caHide;
  form.OnClose(&form, action);
  if (action == controls::caNone) form.SetModalResult(controls::mrNone);
}

HWND ActiveOwner() {
  if (HWND w = GetActiveWindow()) return w;
  if (controls::Application && controls::Application->MainForm())
    if (Win32Peer* p = Win32Peer::Of(controls::Application->MainForm())) return p->Handle();
  return nullptr;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int CALLBACK FolderCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

void RegisterWindowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kContainerClass;
  RegisterClassExW(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  // The program's icon is the first icon of its resources.
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hIconSm = wc.hIcon;
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

void RegisterStandardPeers(Win32Backend& backend) {
  backend.RegisterPeer("TCustomForm", [](controls::TControl& c) -> std::unique_ptr<Win32Peer> {
    return std::make_unique<Win32FormPeer>(static_cast<controls::TCustomForm&>(c));
  });
  RegisterStdControlPeers(backend);
  RegisterExtControlPeers(backend);
}

void DispatchOne(void* m) {
  MSG& msg = *static_cast<MSG*>(m);
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    const auto vk = static_cast<WORD>(msg.wParam);
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
      // The control's KeyDown first (a handler that sets the key to 0 swallows it).
      if (controls::TWinControl* control = KeyControlOf(msg.hwnd)) {
        controls::Word key = vk;
        controls::GuardedAction(control, [&] { control->KeyDown(key, ShiftNow()); });
        if (key == 0 || !IsWindow(msg.hwnd)) return;
      }
      // The shortcuts of the main menu.
      if (Win32FormPeer* form = FormPeerOf(msg.hwnd)) {
        int code = vk;
        if (GetKeyState(VK_SHIFT) & 0x8000) code |= 0x2000;
        if (GetKeyState(VK_CONTROL) & 0x8000) code |= 0x4000;
        if (GetKeyState(VK_MENU) & 0x8000) code |= 0x8000;
        if (controls::TMenuItem* item = form->ShortCutItem(code)) {
          Win32FormPeer::ChooseMenuItem(item);
          return;
        }
      }
    }
  }
  // The dialog keys of the form the window is on.
  if (Win32FormPeer* form = FormPeerOf(msg.hwnd); form && IsDialogMessageW(form->Handle(), &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

Win32Backend::Win32Backend() {
  RegisterWindowClasses();
  RegisterStandardPeers(*this);
}

Win32Backend::~Win32Backend() = default;

void Win32Backend::RegisterPeer(const std::string& className, PeerFactory factory) {
  factories_[className] = std::move(factory);
}

std::unique_ptr<controls::TPeer> Win32Backend::CreatePeer(controls::TControl& control) {
  for (components::TClass c = control.ClassType(); c; c = c->ClassParent()) {
    auto it = factories_.find(c->ClassName());
    if (it == factories_.end()) continue;
    std::unique_ptr<Win32Peer> peer = it->second(control);
    if (peer && !peer->Handle()) return nullptr;  // the system made no window
    if (peer) peer->ApplyAll();
    return peer;
  }
  return nullptr;
}

void Win32Backend::PropertyChanged(controls::TControl& control, std::string_view property) {
  if (Win32Peer* peer = Win32Peer::Of(&control)) peer->Changed(property);
}

void Win32Backend::RunModal(controls::TCustomForm& form) {
  for (;;) {
    MSG msg;
    while (form.ModalResult() == controls::mrNone) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // The program is told to end: the form closes as by its close box.
        PostQuitMessage(0);
        form.SetModalResult(controls::mrCancel);
        break;
      }
      DispatchOne(&msg);
    }
    CloseModalForm(form);
    if (form.ModalResult() != controls::mrNone) break;
  }
}

void Win32Backend::RunMainLoop(controls::TCustomForm& mainForm) {
  MSG msg;
  while (!controls::Application->Terminated() && mainForm.Visible()) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      controls::Application->Terminate();
      break;
    }
    DispatchOne(&msg);
  }
}

void Win32Backend::ProcessEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchOne(&msg);
  }
}

std::string Win32Backend::ChooseFolder(controls::TCustomForm* owner, const std::string& title,
                                       const std::string& initialDir) {
  Win32Peer* peer = owner ? Win32Peer::Of(owner) : nullptr;
  const std::wstring caption = ToWide(title);
  // The folder to open in, without a trailing separator (but a drive's root keeps it).
  std::wstring start = PathToWide(initialDir);
  while (start.size() > 3 && (start.back() == L'\\' || start.back() == L'/')) start.pop_back();
  BROWSEINFOW info{};
  info.hwndOwner = peer ? peer->Handle() : ActiveOwner();
  info.lpszTitle = caption.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = FolderCallback;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return {};
  std::wstring path(32768, L'\0');
  const bool ok = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  CoTaskMemFree(chosen);
  if (!ok) return {};
  path.resize(wcslen(path.c_str()));
  return PathFromWide(path);
}

bool Win32Backend::ChooseFile(controls::TOpenDialog& dialog, bool save) {
  // "Text files|*.txt|All files|*.*" as the system's list of pairs, each part ending in a
  // zero and the list in another.
  std::wstring filter = ToWide(dialog.Filter());
  if (!filter.empty()) {
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.push_back(L'\0');
    filter.push_back(L'\0');
  }
  std::wstring file = PathToWide(dialog.FileName());
  file.resize(std::max<size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring dir = PathToWide(dialog.InitialDir());
  const std::wstring title = ToWide(dialog.Title());
  const std::wstring ext = ToWide(dialog.DefaultExt());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = ActiveOwner();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, dialog.FilterIndex()));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return false;
  file.resize(wcslen(file.c_str()));
  dialog.SetFileName(PathFromWide(file));
  return true;
}

int Win32Backend::MessageBox(const controls::TMessageBoxRequest& request) {
  using namespace controls;
  UINT flags = MB_TASKMODAL;
  switch (request.Type) {
    case mtWarning:
      flags |= MB_ICONWARNING;
      break;
    case mtError:
      flags |= MB_ICONERROR;
      break;
    case mtInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case mtConfirmation:
      flags |= MB_ICONQUESTION;
      break;
    case mtCustom:
      break;
  }
  // The system's box has a few sets of buttons: the one that holds the asked buttons.
  const TMsgDlgButtons b = request.Buttons;
  if (b.Contains(mbAbort) || b.Contains(mbIgnore))
    flags |= MB_ABORTRETRYIGNORE;
  else if (b.Contains(mbRetry))
    flags |= MB_RETRYCANCEL;
  else if (b.Contains(mbYes) || b.Contains(mbNo))
    flags |= b.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (b.Contains(mbCancel))
    flags |= MB_OKCANCEL;
  else
    flags |= MB_OK;
  if (b.Contains(mbHelp)) flags |= MB_HELP;
  std::string caption = request.Caption;
  if (caption.empty() && Application) caption = Application->Title();
  const int answer =
      MessageBoxW(ActiveOwner(), LinesToWide(request.Text).c_str(), ToWide(caption).c_str(), flags);
  switch (answer) {
    case IDOK:
      return mrOk;
    case IDYES:
      return mrYes;
    case IDNO:
      return mrNo;
    case IDABORT:
      return mrAbort;
    case IDRETRY:
      return mrRetry;
    case IDIGNORE:
      return mrIgnore;
    default:
      return mrCancel;
  }
}

void Win32Backend::ShowException(const std::string& message, const std::string& title) {
  MessageBoxW(ActiveOwner(), LinesToWide(message).c_str(), ToWide(title).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

controls::TSize Win32Backend::MeasureText(const controls::TFont& font, std::string_view text, int width,
                                          controls::TTextFlags flags) {
  // Measured at the screen's density and given back in the 96 dots per inch of the forms.
  const int dpi = ScreenDpi();
  HFONT hfont = MakeFont(font, dpi);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, hfont);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const std::wstring s = LinesToWide(text);
  const bool tabs = flags.Contains(controls::TTextFlag::ExpandTabs);
  controls::TSize size{0, 0};
  if (flags.Contains(controls::TTextFlag::WordBreak) && width > 0) {
    RECT r{0, 0, MulDiv(width, dpi, 96), 0};
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP | (tabs ? DT_EXPANDTABS : 0));
    size = {r.right - r.left, std::max<int>(r.bottom - r.top, tm.tmHeight)};
  } else {
    // Unbroken lines: the widest line, and one line height per line.
    int lines = 0, widest = 0;
    size_t start = 0;
    for (;;) {
      const size_t end = s.find(L"\r\n", start);
      const std::wstring line = s.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      int w = 0;
      if (tabs) {
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        w = r.right - r.left;
      } else {
        SIZE ext{0, 0};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &ext);
        w = ext.cx;
      }
      widest = std::max(widest, w);
      ++lines;
      if (end == std::wstring::npos) break;
      start = end + 2;
    }
    size = {widest, lines * static_cast<int>(tm.tmHeight)};
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(hfont);
  return {MulDiv(size.cx, 96, dpi), MulDiv(size.cy, 96, dpi)};
}

controls::TSize Win32Backend::ScreenSize() {
  const int dpi = ScreenDpi();
  return {MulDiv(GetSystemMetrics(SM_CXSCREEN), 96, dpi), MulDiv(GetSystemMetrics(SM_CYSCREEN), 96, dpi)};
}

void Win32Backend::SetCursor(controls::TCursor cursor) {
  SetBusy(cursor == controls::crHourGlass || cursor == controls::crAppStart);
}

bool Win32Backend::MessageBoxFont(controls::TFont& font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  const LOGFONTW& lf = metrics.lfMessageFont;
  if (lf.lfFaceName[0] == L'\0') return false;
  font.SetName(FromWide(lf.lfFaceName));
  // The system gives it at its density; the forms' heights are at 96 dots per inch.
  font.SetHeight(MulDiv(lf.lfHeight, 96, ScreenDpi()));
  controls::TFontStyles style;
  if (lf.lfWeight >= FW_BOLD) style.Include(controls::fsBold);
  if (lf.lfItalic) style.Include(controls::fsItalic);
  font.SetStyle(style);
  return true;
}

std::string Win32Backend::StandardIcon(int id) {
  if (id < 32513 || id > 32516) return {};
  // The icon at its designed 32 pixels first (the size the dialog lays out with), then at
  // the screen's density, which the image draws from where it is shown larger.
  std::vector<HICON> icons;
  for (int size : {32, MulDiv(32, ScreenDpi(), 96)}) {
    if (!icons.empty() && size == 32) break;
    HICON icon = nullptr;
    // The common controls' loader draws the icon from its best image (version 6 has it;
    // MinGW's import library does not name it).
    using LoadScaled = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const auto loadScaled = reinterpret_cast<LoadScaled>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
    if (!loadScaled || FAILED(loadScaled(nullptr, MAKEINTRESOURCEW(id), size, size, &icon)) || !icon) {
      icon = nullptr;
      // A shared icon of the system (not to be destroyed), copied to be ours.
      icon =
          static_cast<HICON>(CopyImage(LoadIconW(nullptr, MAKEINTRESOURCEW(id)), IMAGE_ICON, size, size, 0));
    }
    if (icon) icons.push_back(icon);
  }
  std::string ico = IcoFromIcons(icons);
  for (HICON icon : icons) DestroyIcon(icon);
  return ico;
}

void Win32Backend::SetLanguage(const std::string& code) {
  LANGID language = 0;
  if (!code.empty() && code != "en") {
    const LCID lcid = LocaleNameToLCID(ToWide(code).c_str(), 0);
    if (lcid == 0) return;
    language = LANGIDFROMLCID(lcid);
  } else if (code == "en") {
    language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  }
  SetThreadUILanguage(language);
}

void InstallWin32Backend() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  // The shell's folder dialog needs the single-threaded apartment.
  OleInitialize(nullptr);
  controls::SetBackend(std::make_unique<Win32Backend>());
}

}  // namespace win32backend

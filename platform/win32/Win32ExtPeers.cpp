// Peers of the progress bar (the common controls' one) and of the controls that draw
// themselves on the program's plain window class: panel, image, bevel and scroll box.

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Graphics.h"
#include "platform/win32/Win32Peers.h"
#include "platform/win32/Win32Text.h"

#include <commctrl.h>

#include <algorithm>

namespace win32backend {

using namespace controls;

namespace {

// Sync pushes the bar's whole state each time instead of one property, so its steps must work in
// any state the bar is left in.
class ProgressPeer : public SyncedPeer {
 public:
  explicit ProgressPeer(TProgressBar& c) : SyncedPeer(c), bar_(c) { CreateChild(PROGRESS_CLASSW, 0, 0); }
  void Sync() override {
    SetStyle((bar_.Orientation() == pbVertical ? PBS_VERTICAL : 0) | (bar_.Smooth() ? PBS_SMOOTH : 0),
             PBS_VERTICAL | PBS_SMOOTH);
    // The range goes before the position, because the system's bar limits a new position to the
    // range it holds at that moment. With the old range 0 to 100 still set, a position of 150
    // would stop at 100.
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), bar_.Max());
    // The position is sent only when the window shows another one, so a Sync for some other
    // property does not force an immediate repaint.
    if (static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)) != bar_.Position()) {
      SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
      // A run moves the bar without returning to the message loop: paint it now.
      UpdateWindow(Handle());
    }
  }

 private:
  TProgressBar& bar_;
};

// The base of the self-drawn controls: painting goes through Paint, the background is the
// parent's colour (the control's own for a panel).
class DrawnPeer : public SyncedPeer {
 public:
  DrawnPeer(TControl& c, DWORD style, DWORD exStyle) : SyncedPeer(c) {
    CreateChild(kContainerClass, style, exStyle);
  }
  // Nothing is drawn here: the whole client area is marked for erasing and painting, which happens
  // at the next WM_PAINT. A derived Sync must therefore refresh the state its Paint reads, and may
  // then call this one.
  void Sync() override { InvalidateRect(Handle(), nullptr, TRUE); }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      // The fill takes the place of the class brush, so the colour can differ for each control.
      // The TRUE result tells the system that the background is done.
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, BrushOf(Background()));
        result = TRUE;
        return true;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint first has a pending background erased, so Paint draws over a fresh fill. It
        // also clears the update region; without this pair WM_PAINT would keep coming.
        HDC dc = BeginPaint(Handle(), &ps);
        RECT r;
        GetClientRect(Handle(), &r);
        Paint(dc, r);
        EndPaint(Handle(), &ps);
        result = 0;
        return true;
      }
      // HTTRANSPARENT hands the mouse to the window underneath, so by default a drawn control lets
      // clicks through to its parent.
      case WM_NCHITTEST:
        if (!TakesMouse()) {
          result = HTTRANSPARENT;
          return true;
        }
        return SyncedPeer::Message(message, wParam, lParam, result);
      default:
        return SyncedPeer::Message(message, wParam, lParam, result);
    }
  }

 protected:
  virtual void Paint(HDC dc, const RECT& r) = 0;
  // Read at every erase and not stored. A control without a parent falls back to the button face
  // colour.
  virtual TColor Background() const {
    const TControl* parent = Control().Parent();
    return parent ? parent->Color() : clBtnFace;
  }
  virtual bool TakesMouse() const { return false; }
};

class PanelPeer : public DrawnPeer {
 public:
  // WS_CLIPCHILDREN keeps the panel's fill and caption from painting over its children, and
  // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside it.
  explicit PanelPeer(TCustomPanel& c) : DrawnPeer(c, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT), panel_(c) {}

 protected:
  TColor Background() const override { return panel_.Color(); }
  bool TakesMouse() const override { return true; }
  void Paint(HDC dc, const RECT& area) override {
    RECT r = area;
    // Each ring drawn shrinks r by one pixel on every side, so the inner bevel lands inside the
    // outer one and the caption gets what is left. With a BevelWidth of 2 and both bevels raised,
    // a 100 by 50 panel leaves 92 by 42. A width of 0 still draws one ring, and a bevel that is
    // neither lowered nor raised leaves r as it was.
    auto edge = [&](TPanelBevel bevel, UINT raised, UINT sunken) {
      if (bevel != bvLowered && bevel != bvRaised) return;
      for (int i = 0; i < std::max(1, panel_.BevelWidth()); ++i) {
        DrawEdge(dc, &r, bevel == bvRaised ? raised : sunken, BF_RECT);
        InflateRect(&r, -1, -1);
      }
    };
    edge(panel_.BevelOuter(), BDR_RAISEDOUTER, BDR_SUNKENOUTER);
    edge(panel_.BevelInner(), BDR_RAISEDINNER, BDR_SUNKENINNER);
    const std::wstring caption = WithoutAccel(panel_.Caption());
    if (caption.empty()) return;
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorRef(panel_.Font()->Color()));
    const UINT align = panel_.Alignment() == taLeftJustify    ? DT_LEFT
                       : panel_.Alignment() == taRightJustify ? DT_RIGHT
                                                              : DT_CENTER;
    // DT_VCENTER works only together with DT_SINGLELINE, so a caption is not wrapped.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }

 private:
  TCustomPanel& panel_;
};

// Holds either the bytes of a bitmap or an icon handle that it owns, never both; with neither,
// Paint draws nothing. The width and height are kept unscaled, and Paint scales them.
class ImagePeer : public DrawnPeer {
 public:
  explicit ImagePeer(TImage& c) : DrawnPeer(c, 0, 0), image_(c) {}
  ~ImagePeer() override {
    if (icon_) DestroyIcon(icon_);
  }
  void Sync() override {
    if (icon_) DestroyIcon(icon_);
    // Cleared at once, since the new picture may be no icon, and the destructor or the next Sync
    // would then destroy the old handle again.
    icon_ = nullptr;
    bitmap_.clear();
    if (TGraphic* g = image_.Picture()->Graphic()) {
      if (auto* bmp = dynamic_cast<TBitmap*>(g); bmp && !bmp->Empty()) {
        bitmap_ = bmp->Bytes();
        width_ = bmp->Width();
        height_ = bmp->Height();
      } else if (auto* ico = dynamic_cast<TIcon*>(g); ico && !ico->Empty()) {
        // Drawn from the image that suits the size it is shown at.
        if (IcoSize(ico->Bytes(), width_, height_))
          icon_ = IconFromIco(ico->Bytes(), Scale(width_), Scale(height_));
      }
    }
    // Last, so that the repaint it asks for finds the new picture.
    DrawnPeer::Sync();
  }

 protected:
  void Paint(HDC dc, const RECT& r) override {
    if (bitmap_.empty() && !icon_) return;
    RECT into{r.left, r.top, r.left + Scale(width_), r.top + Scale(height_)};
    // Stretch wins over Center. Centring a 32 pixel wide image in 100 pixels shifts it by 34; in
    // 20 pixels it shifts by -6, so both sides are cut equally.
    if (image_.Stretch()) {
      into = r;
    } else if (image_.Center()) {
      OffsetRect(&into, (r.right - r.left - (into.right - into.left)) / 2,
                 (r.bottom - r.top - (into.bottom - into.top)) / 2);
    }
    if (icon_)
      DrawIconEx(dc, into.left, into.top, icon_, into.right - into.left, into.bottom - into.top, 0, nullptr,
                 DI_NORMAL);
    else
      DrawBmp(dc, bitmap_, into);
  }

 private:
  TImage& image_;
  HICON icon_ = nullptr;
  std::string bitmap_;
  int width_ = 0, height_ = 0;
};

class BevelPeer : public DrawnPeer {
 public:
  explicit BevelPeer(TBevel& c) : DrawnPeer(c, 0, 0), bevel_(c) {
    // Below the other controls of its parent.
    SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

 protected:
  void Paint(HDC dc, const RECT& area) override {
    RECT r = area;
    const bool raised = bevel_.Style() == bsRaised;
    switch (bevel_.Shape()) {
      case bsBox:
        DrawEdge(dc, &r, raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        break;
      case bsFrame:
        DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_RECT);
        break;
      case bsTopLine:
        r.bottom = r.top + 2;
        DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_TOP);
        break;
      // An etched or bump edge is two pixels thick, so the line shapes cut the rectangle down to a
      // strip of two. At a height of 50 the strip is rows 48 and 49, and BF_TOP gives it the same
      // order of light and dark as the top line.
      case bsBottomLine:
        r.top = r.bottom - 2;
        DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_TOP);
        break;
      case bsLeftLine:
        r.right = r.left + 2;
        DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_LEFT);
        break;
      case bsRightLine:
        r.left = r.right - 2;
        DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_LEFT);
        break;
      case bsSpacer:
        break;
    }
  }

 private:
  TBevel& bevel_;
};

// A scroll box: child controls sit on a canvas as large as their extent; the scroll bars
// move the canvas.
class ScrollBoxPeer : public DrawnPeer {
 public:
  explicit ScrollBoxPeer(TScrollBox& c)
      : DrawnPeer(c, WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, WS_EX_CONTROLPARENT), box_(c) {
    // The canvas has no size until PlaceCanvas gives it one. It is a child of the box's window, so
    // the system clips it to the box and destroys it along with the box.
    canvas_ =
        CreateWindowExW(WS_EX_CONTROLPARENT, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                        0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  HWND Container() const override { return canvas_; }
  void ChildBoundsChanged() override { UpdateExtent(); }
  // UpdateExtent reads the client area, so the base class handles the new bounds first.
  void Apply(std::string_view property) override {
    DrawnPeer::Apply(property);
    if (property == "Bounds") UpdateExtent();
  }
  void Sync() override {
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE));
    const DWORD want = box_.BorderStyle() == bsNone ? (ex & ~WS_EX_CLIENTEDGE) : (ex | WS_EX_CLIENTEDGE);
    if (want != ex) {
      SetWindowLongPtrW(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(want));
      // The system keeps using the old frame after a style change until SWP_FRAMECHANGED makes it
      // work the frame out again. The client area may change with it, so the extent is updated
      // afterwards.
      SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    UpdateExtent();
  }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      Scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      result = 0;
      return true;
    }
    if (message == WM_MOUSEWHEEL) {
      const int lines = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN;
      // Only the sign of the wheel's delta counts: one message makes three line steps, each
      // limited to the range by Scroll.
      for (int i = 0; i < 3; ++i) Scroll(SB_VERT, lines);
      result = 0;
      return true;
    }
    return DrawnPeer::Message(message, wParam, lParam, result);
  }

 protected:
  bool TakesMouse() const override { return true; }
  void Paint(HDC, const RECT&) override {}

 private:
  // One switch serves both bars, because the left and right requests have the same values as the
  // up and down ones.
  void Scroll(int bar, int request) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Handle(), bar, &si);
    int pos = si.nPos;
    const int line = Scale(16);
    switch (request) {
      case SB_LINEUP:
        pos -= line;
        break;
      case SB_LINEDOWN:
        pos += line;
        break;
      case SB_PAGEUP:
        pos -= static_cast<int>(si.nPage);
        break;
      case SB_PAGEDOWN:
        pos += static_cast<int>(si.nPage);
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        // The position comes from the scroll info because the message itself carries only 16 bits
        // of it.
        pos = si.nTrackPos;
        break;
      case SB_TOP:
        pos = si.nMin;
        break;
      case SB_BOTTOM:
        pos = si.nMax;
        break;
      default:
        break;
    }
    // The last position is the one that shows the end of the content: 300 pixels of content in a
    // page of 100 give nMax 299 and a limit of 200. Content smaller than the page gives 0. This
    // also cuts down SB_BOTTOM, which asks for nMax itself.
    pos = std::clamp(pos, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1));
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(Handle(), bar, &si, TRUE);
    PlaceCanvas();
  }
  // The scroll bars hold the only record of the position, and the canvas is moved the opposite
  // way: scrolled down by 40, it sits at -40.
  void PlaceCanvas() {
    const int x = GetScrollPos(Handle(), SB_HORZ), y = GetScrollPos(Handle(), SB_VERT);
    SetWindowPos(canvas_, nullptr, -x, -y, Scale(extentW_), Scale(extentH_), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The extent reaches to the furthest right and bottom edges of the visible children: one at 10
  // with width 200 and one at 150 with width 100 give 250. Hidden children do not count, and a box
  // without visible ones has extent 0.
  void UpdateExtent() {
    int w = 0, h = 0;
    for (int i = 0; i < box_.ControlCount(); ++i) {
      const TControl* c = box_.Controls(i);
      if (!c->Visible()) continue;
      w = std::max(w, c->Left() + c->Width());
      h = std::max(h, c->Top() + c->Height());
    }
    extentW_ = w;
    extentH_ = h;
    RECT client;
    GetClientRect(Handle(), &client);
    for (int bar : {SB_HORZ, SB_VERT}) {
      // SIF_DISABLENOSCROLL greys out an unneeded bar instead of hiding it, so the client size
      // read above stays right while both bars are set.
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
      // The range includes its last value, hence the 1 taken off; an empty box gets 0 and not -1.
      si.nMax = std::max(0, Scale(bar == SB_HORZ ? w : h) - 1);
      si.nPage = static_cast<UINT>(bar == SB_HORZ ? client.right : client.bottom);
      SetScrollInfo(Handle(), bar, &si, TRUE);
    }
    // After both bars, because a smaller range can make the system pull a position back, and the
    // canvas must follow.
    PlaceCanvas();
  }
  TScrollBox& box_;
  HWND canvas_ = nullptr;
  int extentW_ = 0, extentH_ = 0;
};

}  // namespace

// CreatePeer looks for the nearest registered ancestor, so the TCustomPanel entry also serves
// classes derived from it that have no entry of their own. Each name must match the control type
// beside it, because the factory casts to that type without a check.
void RegisterExtControlPeers(Win32Backend& backend) {
  backend.RegisterPeer<ProgressPeer, TProgressBar>("TProgressBar");
  backend.RegisterPeer<PanelPeer, TCustomPanel>("TCustomPanel");
  backend.RegisterPeer<ImagePeer, TImage>("TImage");
  backend.RegisterPeer<BevelPeer, TBevel>("TBevel");
  backend.RegisterPeer<ScrollBoxPeer, TScrollBox>("TScrollBox");
}

}  // namespace win32backend

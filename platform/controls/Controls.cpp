/*
 * Holds the state of visual controls and keeps it in step with the backend peers, the parent links
 * and the layout. A typical setter stores the value and calls Changed, which passes the property
 * name on to the peer if there is one. SetParent links a control into its parent's lists, hands
 * down font and colour, and asks for a peer once the parent has a handle. AlignControls places
 * aligned children first and then moves anchored ones. While a control is loading, its anchor
 * distances and tab order wait until Loaded.
 */
#include "platform/controls/Controls.h"

#include <algorithm>

#include "platform/components/ClassBuilder.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TShiftStateItem) {
  static constexpr std::string_view names[] = {"ssShift", "ssAlt",    "ssCtrl",  "ssLeft",
                                               "ssRight", "ssMiddle", "ssDouble"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TAlign) {
  static constexpr std::string_view names[] = {"alNone",  "alTop",    "alBottom", "alLeft",
                                               "alRight", "alClient", "alCustom"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TAnchorKind) {
  static constexpr std::string_view names[] = {"akLeft", "akTop", "akRight", "akBottom"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TAlignment) {
  static constexpr std::string_view names[] = {"taLeftJustify", "taRightJustify", "taCenter"};
  return names;
}

// --- TControl ---

TClass TControl::StaticClass() {
  // Calling the parent's StaticClass inside the initialiser makes sure the base table exists
  // before this one refers to it. A static local is initialised once, even with concurrent first
  // calls.
  static const TClassInfo info =
      TClassBuilder<TControl>("TControl", TComponent::StaticClass())
          .Property("Left", &TControl::Left, &TControl::SetLeft)
          .Property("Top", &TControl::Top, &TControl::SetTop)
          .Property("Width", &TControl::Width, &TControl::SetWidth)
          .Property("Height", &TControl::Height, &TControl::SetHeight)
          .Property("Cursor", &TControl::Cursor, &TControl::SetCursor)
          .Constants(CursorIdents())
          .Default(crDefault)
          .Property("Hint", &TControl::Hint, &TControl::SetHint)
          .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
          .Default(0)
          .Property("Align", &TControl::Align, &TControl::SetAlign)
          .Default(alNone)
          .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
          .Default(TAnchors{akLeft, akTop}.Mask())
          .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
          .Default(1)
          .Property("Visible", &TControl::Visible, &TControl::SetVisible)
          .Default(1)
          .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
          .Default(0)
          .Build();
  return &info;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  // Routes edits made directly on the font object through FontChanged, so they reach the peer and
  // the children just as an assigned font does.
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  Destroying();
  // Inside a destructor the call can't reach a derived override, so only this control's own peer
  // is released here; ~TWinControl has dealt with the children's by then.
  DestroyHandle();
  if (parent_) parent_->RemoveControl(this);
  // font_ outlives this body, and its callback captures this.
  font_->OnChange = nullptr;
}

void TControl::Changed(std::string_view property) {
  // Without a peer nothing is sent; the value just waits in its field, and CreatePeer later
  // receives the whole control.
  if (peer_) CurrentBackend().PropertyChanged(*this, property);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Worked out before the fields are overwritten; a pure move doesn't call Resize.
  bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // Skipped while AlignControls moves the control by its anchors. Recording the distances again
  // there would lose them once a size has been cut to 0.
  if (!anchoring_) updateAnchorRules();
  Changed("Bounds");
  if (resized) Resize();
  // An aligned control that changes size shifts its siblings. When the call comes from the
  // parent's own AlignControls, aligning_ stops the recursion.
  if (parent_ && align_ != alNone && !Loading()) parent_->AlignControls();
}

void TControl::updateAnchorRules() {
  if (!parent_ || Loading()) return;
  // Distance from the control's far edges to those of the parent. With a client width of 300, left
  // 200 and width 80, anchorRight_ is 20. It is recorded whatever anchors_ holds, so SetAnchors
  // needs no update of its own.
  anchorRight_ = parent_->ClientWidth() - (left_ + width_);
  anchorBottom_ = parent_->ClientHeight() - (top_ + height_);
}

void TControl::Resize() {
  if (!Loading() && !ComponentState().Contains(components::csDestroying)) OnResize(this);
}

void TControl::SetText(const std::string& v) {
  if (text_ == v) return;
  text_ = v;
  Changed("Text");
  TextChanged();
}

void TControl::SetHint(const std::string& v) {
  if (hint_ == v) return;
  hint_ = v;
  Changed("Hint");
}

void TControl::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  Changed("ShowHint");
}

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Changed("Enabled");
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  Changed("Visible");
  if (parent_ && !Loading()) {
    // AlignControls skips hidden children, so hiding gives the space to the siblings and showing
    // takes it back. visible_ must already be set here.
    if (align_ != alNone) parent_->AlignControls();
    if (v && parent_->HandleAllocated()) HandleNeeded();
  }
}

void TControl::SetAlign(TAlign v) {
  if (align_ == v) return;
  align_ = v;
  Changed("Align");
  if (parent_ && !Loading()) parent_->AlignControls();
}

void TControl::SetAnchors(TAnchors v) {
  if (anchors_ == v) return;
  anchors_ = v;
  Changed("Anchors");
}

void TControl::SetCursor(TCursor v) {
  if (cursor_ == v) return;
  cursor_ = v;
  Changed("Cursor");
}

void TControl::SetColor(TColor v) {
  // Cleared before the comparison, so that setting the colour the control already has still
  // detaches it from the parent's.
  parentColor_ = false;
  if (color_ == v) return;
  color_ = v;
  Changed("Color");
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_) {
    color_ = parent_->Color();
    Changed("Color");
  }
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  // Tells FontChanged that the change comes from the parent; otherwise the Assign would clear
  // parentFont_ and the control would stop following.
  settingParentFont_ = true;
  font_->Assign(parent_->Font());
  settingParentFont_ = false;
}

void TControl::FontChanged() {
  if (!settingParentFont_) parentFont_ = false;
  Changed("Font");
  // The change runs down the tree: a child that follows its parent copies the font and so comes
  // back here for its own children, while a child with its own font ends that branch.
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentFontChanged();
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw rtl::EComponentError("A control cannot have itself as its parent");
  // Leaves the old parent first, which also drops the peer made under it. With a null AParent the
  // work ends here.
  if (parent_) parent_->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    ParentFontChanged();
    // parentColor_ is already true; the call is made to copy the new parent's colour.
    if (parentColor_) SetParentColor(true);
    if (!Loading()) {
      // During loading the sizes aren't final, so the anchor distances are left to Loaded.
      updateAnchorRules();
      if (AParent->HandleAllocated()) HandleNeeded();
      if (align_ != alNone) AParent->AlignControls();
    }
  }
}

bool TControl::Showing() const {
  // A control shows only if it and its whole chain of parents are visible; one hidden ancestor is
  // enough for false.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::HandleNeeded() {
  if (peerAsked_) return;
  // Set before the call, so a nested request can't create a second peer, and an empty result isn't
  // asked for again until DestroyHandle resets the flag.
  peerAsked_ = true;
  peer_ = CurrentBackend().CreatePeer(*this);
}

void TControl::DestroyHandle() {
  peer_.reset();
  peerAsked_ = false;
}

void TControl::Click() {
  OnClick(this);
}

void TControl::DblClick() {
  OnDblClick(this);
}

TComponent* TControl::GetParentComponent() const {
  return parent_;
}

void TControl::SetParentComponent(TComponent* AParent) {
  // Unlike SetParent, this ignores an unsuitable parent instead of throwing: a component that
  // isn't a TWinControl, or the control itself.
  if (auto* w = dynamic_cast<TWinControl*>(AParent); w && w != this) SetParent(w);
}

void TControl::Loaded() {
  // Must come first, because updateAnchorRules does nothing while Loading() is true.
  TComponent::Loaded();
  updateAnchorRules();
}

// --- TWinControl ---

TClass TWinControl::StaticClass() {
  static const TClassInfo info = TClassBuilder<TWinControl>("TWinControl", TControl::StaticClass()).Build();
  return &info;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  Destroying();
  // Called here while the object is still a TWinControl, so the override also releases the
  // children's handles.
  DestroyHandle();
  // The children stay with their owner; they only lose their parent.
  for (TControl* c : controls_) c->parent_ = nullptr;
  // With their parent_ cleared, the children won't call RemoveControl on this object when they are
  // destroyed later.
  controls_.clear();
  tabList_.clear();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw rtl::EListError::IndexOutOfBounds(index);
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  // Only links the control; font, colour, handle and layout are handled by SetParent after this
  // call. tabList_ receives just the children that are TWinControls, in order of insertion.
  control->parent_ = this;
  controls_.push_back(control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
}

void TWinControl::RemoveControl(TControl* control) {
  control->DestroyHandle();
  std::erase(controls_, control);
  // Compares as TControl pointers because ~TControl calls this too: by then the TWinControl part
  // of control is gone and a dynamic_cast would give null.
  tabList_.erase(std::remove_if(tabList_.begin(), tabList_.end(),
                                [control](TWinControl* w) { return static_cast<TControl*>(w) == control; }),
                 tabList_.end());
  control->parent_ = nullptr;
  if (!ComponentState().Contains(components::csDestroying)) AlignControls();
}

int TWinControl::TabOrder() const {
  // While loading, reports the value that was set, since the place in the list isn't settled yet.
  if (Loading() && pendingTabOrder_ >= 0) return pendingTabOrder_;
  TWinControl* p = Parent();
  if (!p) return -1;
  auto it = std::find(p->tabList_.begin(), p->tabList_.end(), this);
  return it == p->tabList_.end() ? -1 : static_cast<int>(it - p->tabList_.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (Loading()) {  // the siblings are not all there yet: applied in Loaded
    pendingTabOrder_ = v;
    return;
  }
  TWinControl* p = Parent();
  if (!p) return;
  auto& list = p->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  int count = static_cast<int>(list.size());
  // The count is taken after the erase, so it is also the last valid position. In a list A, B, C,
  // moving A to 2 leaves B, C and inserts at the end: B, C, A. A negative or too large value also
  // means the end.
  if (v < 0 || v > count) v = count;
  list.insert(list.begin() + v, this);
  Changed("TabOrder");
}

void TWinControl::SetTabStop(bool v) {
  if (tabStop_ == v) return;
  tabStop_ = v;
  Changed("TabStop");
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
  OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
  OnEnter(this);
}
void TWinControl::DoExit() {
  OnExit(this);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Must be compared before the base call overwrites the size. Resize runs inside that call, so
  // OnResize fires before the children are laid out again.
  bool resized = AWidth != Width() || AHeight != Height();
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (resized && !Loading()) AlignControls();
}

void TWinControl::HandleNeeded() {
  // The parent's peer is requested before those of its children; DestroyHandle goes the other way
  // round.
  TControl::HandleNeeded();
  for (TControl* c : controls_) c->HandleNeeded();
}

void TWinControl::DestroyHandle() {
  for (TControl* c : controls_) c->DestroyHandle();
  TControl::DestroyHandle();
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (pendingTabOrder_ >= 0) {
    int v = pendingTabOrder_;
    // Cleared first, so that TabOrder() reads the real position again. SetTabOrder now applies the
    // value because TControl::Loaded has ended the loading state.
    pendingTabOrder_ = -1;
    SetTabOrder(v);
  }
  AlignControls();
}

void TWinControl::AlignControls() {
  // Moving a child can call back into this method through its SetBounds; the running pass already
  // covers it.
  if (aligning_) return;
  aligning_ = true;
  int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
  // The order decides who gets the corners: top and bottom take the full width, left and right
  // share the height between them, and alClient gets the rest. In a 200 by 100 area, a top child
  // 20 high and a left child 50 wide leave alClient 50, 20, 150, 80.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->align_ != a || !c->visible_) continue;
      switch (a) {
        case alTop:
          c->SetBounds(l, t, r - l, c->height_);
          t += c->height_;
          break;
        case alBottom:
          c->SetBounds(l, b - c->height_, r - l, c->height_);
          b -= c->height_;
          break;
        case alLeft:
          c->SetBounds(l, t, c->width_, b - t);
          l += c->width_;
          break;
        case alRight:
          c->SetBounds(r - c->width_, t, c->width_, b - t);
          r -= c->width_;
          break;
        default:
          // The remaining area isn't reduced, so several alClient children get the same rectangle.
          c->SetBounds(l, t, r - l, b - t);
          break;
      }
    }
  }
  const int width = ClientWidth(), height = ClientHeight();
  for (TControl* c : controls_) {
    // A child that is still loading has no recorded distances yet. alCustom is handled by neither
    // loop.
    if (c->align_ != alNone || c->Loading()) continue;
    const TAnchors a = c->anchors_;
    int left = c->left_, top = c->top_, w = c->width_, h = c->height_;
    // Anchored on both sides, the control stretches; on the right only, it moves. With left 200,
    // width 80 and distance 20, a parent widened to 400 gives width 180 or left 300. Narrowed to
    // 150, the stretched width stops at 0, and the kept distance restores 80 when the parent is
    // 300 wide again.
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        w = std::max(0, width - c->anchorRight_ - left);
      else
        left = width - c->anchorRight_ - w;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        h = std::max(0, height - c->anchorBottom_ - top);
      else
        top = height - c->anchorBottom_ - h;
    }
    c->anchoring_ = true;
    c->SetBounds(left, top, w, h);
    c->anchoring_ = false;
  }
  aligning_ = false;
}

TClass TGraphicControl::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TGraphicControl>("TGraphicControl", TControl::StaticClass()).Build();
  return &info;
}

TCustomForm* GetParentForm(const TControl* control) {
  const TControl* top = control;
  while (top && top->Parent()) top = top->Parent();
  // Null if control is null or if the topmost parent isn't a form. A form passed in without a
  // parent is returned itself.
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

}  // namespace controls

#pragma once
// Menus: TMenuItem (caption, check mark, radio groups, visibility, sub-items) and the main
// menu that holds the top items. Index errors are rtl::EMenuError "Menu index out of range".
// A checked radio item clears the check of the other radio items of its parent that share
// its GroupIndex.

#include <vector>

#include "platform/controls/Controls.h"

namespace controls {

class TMenu;

class TMenuItem : public TComponent {
  FW_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  // A separator is an item whose caption is "-".
  bool IsLine() const { return caption_ == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out (it is not freed).
  void Remove(TMenuItem* item);
  void Delete(int index);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  // Position in the parent; setting it moves the item (clamped to the parent's range).
  int MenuIndex() const;
  void SetMenuIndex(int v);
  TMenu* GetParentMenu() const;

  // A user's choice of the item: AutoCheck toggles, then OnClick.
  virtual void Click();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  TNotifyEvent OnClick;

 private:
  friend class TMenu;
  void turnSiblingsOff();
  void changed();
  std::string caption_;
  std::string hint_;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool autoCheck_ = false;
  bool default_ = false;
  int shortCut_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
  FW_CLASS(TMenu)
 public:
  explicit TMenu(TComponent* AOwner);
  // The invisible root item whose sub-items are the menu's items.
  TMenuItem* Items() const { return items_; }
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  // A change of an item (the window system redraws the menu).
  TNotifyEvent OnChange;

 private:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
  FW_CLASS(TMainMenu)
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

}  // namespace controls

#pragma once
// What every backend's peer of a control keeps beside its widget or window: the control it
// shows, whether it is writing to the widget itself (so the widget's echo of a program's
// change is never taken for the user's), and the control's notices that arrive while a
// user's change runs on the control, applied once it has run, each once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Backend.h"
#include "platform/controls/Controls.h"

namespace controls {

// Runs a handler of the user's action; an exception that leaves it goes to the application's
// error report, as an event handler's does (it must never unwind through a toolkit's or the
// system's event dispatch).
void GuardedAction(components::TObject* sender, const std::function<void()>& action);

// Presses the form's default button (cancel: its cancel button) when one is showing and
// enabled, as the Return and Escape keys do; false when there is none.
bool PressFormButton(TCustomForm& form, bool cancel);

class TBoundPeer : public TPeer {
 public:
  explicit TBoundPeer(TControl& control) : control_(control) {}
  TBoundPeer(const TBoundPeer&) = delete;
  TBoundPeer& operator=(const TBoundPeer&) = delete;

  TControl& Control() const { return control_; }

  // The control's property changed: applied now, or after the user's change in progress.
  void Changed(std::string_view property);
  // Brings the widget up to the control's property (the names the controls report:
  // "Bounds", "Text", "Enabled", "Visible", "Font", ...). Unknown names are ignored.
  virtual void Apply(std::string_view property) = 0;

 protected:
  // True while the peer writes to its widget (its notices are then not the user's).
  bool Applying() const { return applying_ > 0; }
  struct ApplyGuard {
    explicit ApplyGuard(TBoundPeer& p) : peer(p) { ++peer.applying_; }
    ~ApplyGuard() { --peer.applying_; }
    TBoundPeer& peer;
  };
  // Runs the user's change on the control (inside GuardedAction); the control's notices that
  // arrive meanwhile are applied afterwards, each once. Nothing runs while the peer is
  // applying.
  void FromUser(const std::function<void()>& change);
  // To be called first thing in the peer's destructor: a user's change that frees the peer
  // then touches nothing of it after.
  void MarkGone() { *alive_ = false; }
  // Whether the peer is still there, for a handler that may free it.
  std::shared_ptr<bool> AliveFlag() const { return alive_; }

  TControl& control_;

 private:
  int applying_ = 0;
  int fromUser_ = 0;
  std::vector<std::string> held_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace controls

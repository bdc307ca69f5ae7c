/*
 * Holds back a control's property notices while a user's change runs, then replays them on the
 * widget. FromUser raises fromUser_, Changed queues names in held_ while it is above zero, and the
 * outermost FromUser hands each to Apply. Both the change and the replays go through
 * GuardedAction, so a std::exception from one does not stop the rest.
 */
#include "platform/controls/BoundPeer.h"

#include <exception>
#include <functional>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace controls {

void GuardedAction(components::TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception&) {
    if (Application) Application->HandleException(sender);
  }
}

void TBoundPeer::Changed(std::string_view property) {
  if (fromUser_ > 0) {
    for (const std::string& held : held_)
      if (held == property) return;
    held_.emplace_back(property);
    return;
  }
  Apply(property);
}

void TBoundPeer::FromUser(const std::function<void()>& change) {
  if (Applying()) return;
  const std::shared_ptr<bool> alive = alive_;
  ++fromUser_;
  GuardedAction(&control_, change);
  // The change may have freed this peer. The local copy of the flag outlives it, so no member may
  // be touched before this test.
  if (!*alive) return;
  if (--fromUser_ > 0) return;
  std::vector<std::string> held;
  held.swap(held_);
  for (const std::string& property : held) GuardedAction(&control_, [&] { Apply(property); });
}

bool PressFormButton(TCustomForm& form, bool cancel) {
  TButton* found = nullptr;
  std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount() && !found; ++i) {
      TControl* c = parent->Controls(i);
      if (auto* b = dynamic_cast<TButton*>(c);
          b && (cancel ? b->Cancel() : b->Default()) && b->Showing() && b->Enabled()) {
        found = b;
        return;
      }
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Showing() && w->Enabled()) walk(w);
    }
  };
  walk(&form);
  if (!found) return false;
  GuardedAction(found, [&] { found->UserClick(); });
  return true;
}

}  // namespace controls

#include "platform/controls/BoundPeer.h"

#include <exception>

#include "platform/controls/Forms.h"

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
  if (!*alive) return;
  if (--fromUser_ > 0) return;
  std::vector<std::string> held;
  held.swap(held_);
  for (const std::string& property : held) GuardedAction(&control_, [&] { Apply(property); });
}

}  // namespace controls

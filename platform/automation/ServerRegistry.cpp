/*
 * Keeps a list of program names with their factories and turns a name into a running automation
 * object. CreateOleObject asks the registry behind Servers(), where Create runs the matching
 * factory, and wraps the result in a Variant. ScopedServer swaps a factory in through Register and
 * keeps the returned one to undo the swap, so nested guards must end in reverse order.
 */
#include "platform/automation/ServerRegistry.h"

#include "platform/automation/Object.h"
#include "platform/automation/SpreadsheetServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace automation {

ServerFactory ServerRegistry::Register(std::string_view progId, ServerFactory factory) {
  for (auto& [name, f] : servers_) {
    if (rtl::SameAsciiText(name, progId)) return std::exchange(f, std::move(factory));
  }
  servers_.emplace_back(std::string(progId), std::move(factory));
  return nullptr;
}

bool ServerRegistry::Unregister(std::string_view progId) {
  for (auto it = servers_.begin(); it != servers_.end(); ++it) {
    if (rtl::SameAsciiText(it->first, progId)) {
      servers_.erase(it);
      return true;
    }
  }
  return false;
}

bool ServerRegistry::IsRegistered(std::string_view progId) const {
  for (const auto& entry : servers_)
    if (rtl::SameAsciiText(entry.first, progId)) return true;
  return false;
}

std::shared_ptr<Object> ServerRegistry::Create(std::string_view progId) const {
  for (const auto& [name, factory] : servers_) {
    if (!rtl::SameAsciiText(name, progId)) continue;
    // An empty factory counts as a failed start; calling it would throw std::bad_function_call
    // instead of EOleError.
    std::shared_ptr<Object> object = factory ? factory() : nullptr;
    if (!object) throw rtl::EOleError("The automation server \"" + name + "\" did not start");
    return object;
  }
  throw rtl::EOleError("No automation server is registered as \"" + std::string(progId) + "\"");
}

ServerRegistry& Servers() {
  // Built on first use rather than at static initialisation, so the order in which
  // units start never matters.
  static ServerRegistry registry = [] {
    ServerRegistry r;
    // The local registry is passed in because a call to Servers() here would re-enter the static's
    // initialisation.
    RegisterSpreadsheetServer(r);
    return r;
  }();
  return registry;
}

Variant CreateOleObject(std::string_view progId) {
  return Variant(Servers().Create(progId));
}

ScopedServer::ScopedServer(std::string_view progId, ServerFactory factory)
    : progId_(progId), previous_(Servers().Register(progId, std::move(factory))) {}

ScopedServer::~ScopedServer() {
  // An empty previous_ is taken to mean the name was new.
  if (previous_)
    Servers().Register(progId_, std::move(previous_));
  else
    Servers().Unregister(progId_);
}

}  // namespace automation

#include "platform/automation/ServerRegistry.h"

#include "platform/automation/Object.h"
#include "platform/automation/SpreadsheetServer.h"
#include "platform/rtl/Exceptions.h"

namespace automation {

namespace {

bool SameProgId(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

ServerFactory ServerRegistry::Register(std::string_view progId, ServerFactory factory) {
  for (auto& [name, f] : servers_) {
    if (SameProgId(name, progId)) return std::exchange(f, std::move(factory));
  }
  servers_.emplace_back(std::string(progId), std::move(factory));
  return nullptr;
}

bool ServerRegistry::Unregister(std::string_view progId) {
  for (auto it = servers_.begin(); it != servers_.end(); ++it) {
    if (SameProgId(it->first, progId)) {
      servers_.erase(it);
      return true;
    }
  }
  return false;
}

bool ServerRegistry::IsRegistered(std::string_view progId) const {
  for (const auto& entry : servers_)
    if (SameProgId(entry.first, progId)) return true;
  return false;
}

std::shared_ptr<Object> ServerRegistry::Create(std::string_view progId) const {
  for (const auto& [name, factory] : servers_) {
    if (!SameProgId(name, progId)) continue;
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
  if (previous_)
    Servers().Register(progId_, std::move(previous_));
  else
    Servers().Unregister(progId_);
}

}  // namespace automation

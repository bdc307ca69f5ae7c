#pragma once
// Automation servers by program name. Creating an object by its program name
// ("Excel.Application") asks the registry for the server's factory; the built-in
// servers are registered the first time the process-wide registry is used, and a
// caller (a test, another front end) may register or replace a server without the
// code that creates the object knowing about it. Program names compare without regard
// to letter case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/Variant.h"

namespace automation {

class Object;
using ServerFactory = std::function<std::shared_ptr<Object>()>;

class ServerRegistry {
 public:
  // Registers a factory under a program name and returns the one it replaces (empty
  // when the name was new), so that a caller can put it back.
  ServerFactory Register(std::string_view progId, ServerFactory factory);
  // Removes a program name; true when it was registered.
  bool Unregister(std::string_view progId);
  bool IsRegistered(std::string_view progId) const;
  // A new object of the server; rtl::EOleError when no server has that name or the
  // server fails to start.
  std::shared_ptr<Object> Create(std::string_view progId) const;

 private:
  std::vector<std::pair<std::string, ServerFactory>> servers_;
};

// The process-wide registry, holding the built-in servers from its first use.
ServerRegistry& Servers();

// Creates an automation object by program name through Servers().
Variant CreateOleObject(std::string_view progId);

// Replaces a server for the lifetime of the guard and puts the previous one back.
class ScopedServer {
 public:
  ScopedServer(std::string_view progId, ServerFactory factory);
  ~ScopedServer();
  ScopedServer(const ScopedServer&) = delete;
  ScopedServer& operator=(const ScopedServer&) = delete;

 private:
  std::string progId_;
  ServerFactory previous_;
};

}  // namespace automation

#pragma once
// Event properties: a handler (std::function) plus the name of the published method it was
// bound to, so that a form written back names its handlers the way it read them.
//
//     button->OnClick = [&](TObject* Sender) { ... };        // a handler set in code
//     button->OnClick.Bind("bbnStartClick", handler);        // what the form reader does
//
// Calling an unassigned event does nothing.

#include <functional>
#include <string>
#include <utility>

namespace components {

class TObject;

template <class... Args>
class TEvent {
 public:
  using Handler = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(Handler h) : handler_(std::move(h)) {}  // NOLINT: assigning a lambda reads naturally
  TEvent& operator=(Handler h) {
    handler_ = std::move(h);
    method_.clear();
    return *this;
  }
  TEvent& operator=(std::nullptr_t) {
    handler_ = nullptr;
    method_.clear();
    return *this;
  }
  void Bind(std::string methodName, Handler h) {
    handler_ = std::move(h);
    method_ = std::move(methodName);
  }

  explicit operator bool() const { return static_cast<bool>(handler_); }
  bool Assigned() const { return static_cast<bool>(handler_); }
  // Name of the published method behind the handler; empty for a handler set in code.
  const std::string& MethodName() const { return method_; }
  const Handler& Function() const { return handler_; }

  template <class... A>
  void operator()(A&&... args) const {
    if (handler_) handler_(std::forward<A>(args)...);
  }

 private:
  Handler handler_;
  std::string method_;
};

// The plain event of the component library: only the sender.
using TNotifyEvent = TEvent<TObject*>;

}  // namespace components

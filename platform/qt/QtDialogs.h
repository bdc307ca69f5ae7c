#pragma once
// The system dialogs and the modal loop, as the backend uses them.

#include <QWidget>
#include <functional>
#include <string>

namespace qtbackend {

// Shows the window application-modal and runs events until done() is true or the window
// is hidden. Returns at once, without showing, when done() is true already.
void RunModalLoop(QWidget* window, const std::function<bool()>& done);

// The system's folder dialog; an empty text when the user cancels. Never throws.
std::string ChooseFolder(QWidget* owner, const std::string& title, const std::string& initialDir);

enum class MessageKind { Warning, Error, Information, Confirmation, Plain };
// A message box with an OK button; text and caption in the ANSI code page.
void ShowMessage(QWidget* owner, MessageKind kind, const std::string& caption, const std::string& text);

// The hourglass over the whole application while a run goes on, or back to normal.
void SetBusyCursor(bool busy);

// Paints the widget now, without running the event loop, so the user cannot act meanwhile.
void RepaintNow(QWidget* widget);

}  // namespace qtbackend

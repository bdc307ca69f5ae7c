#pragma once
// How storage errors of a dictionary (its writers, exports and imports) reach the user.
//
// The writers ask for the standard error box, the text exchange for a message dialog with
// the Error icon and an OK button. The dictionary itself knows no windows: a box installed
// with SetDictionaryErrorBox (tests, the command line) takes every message; otherwise the
// reporter that the window layer installs at the localisation unit's start shows it in the
// style asked for; with neither, the message goes to standard error.

#include <functional>
#include <string>

enum class TDictionaryErrorStyle { ErrorBox, MessageDialog };

using TDictionaryErrorBox = std::function<void(const std::string& message)>;
void SetDictionaryErrorBox(TDictionaryErrorBox box);

using TDictionaryErrorReporter = std::function<void(const std::string& message, TDictionaryErrorStyle style)>;
void SetDictionaryErrorReporter(TDictionaryErrorReporter reporter);

void ShowDictionaryError(const std::string& message,
                         TDictionaryErrorStyle style = TDictionaryErrorStyle::ErrorBox);

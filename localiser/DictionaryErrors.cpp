/*
 * Keeps the two handlers in function-local statics, created on first use, so one can be installed
 * even during static initialisation. Installing an empty function removes a handler, and the next
 * choice takes over.
 */
#include "localiser/DictionaryErrors.h"

#include <iostream>
#include <utility>

namespace {

TDictionaryErrorBox& ErrorBox() {
  static TDictionaryErrorBox box;
  return box;
}

TDictionaryErrorReporter& Reporter() {
  static TDictionaryErrorReporter reporter;
  return reporter;
}

}  // namespace

void SetDictionaryErrorBox(TDictionaryErrorBox box) {
  ErrorBox() = std::move(box);
}

void SetDictionaryErrorReporter(TDictionaryErrorReporter reporter) {
  Reporter() = std::move(reporter);
}

void ShowDictionaryError(const std::string& message, TDictionaryErrorStyle style) {
  if (ErrorBox())
    ErrorBox()(message);
  else if (Reporter())
    Reporter()(message, style);
  else
    std::cerr << message << '\n';
}

#pragma once
// One Qt application object for the whole test program, created on first use (not at
// static initialisation, so that listing the tests needs no display).

#include <functional>

namespace qttest {

void EnsureApplication();

// Runs `body` once a modal window other than the one modal now opens (looked for every few
// milliseconds, for two seconds at most): a box that opens only after the event loop has
// turned a few times, as the summary of a run that answers the window between its forms.
void WhenModalOpens(std::function<void()> body);

}  // namespace qttest

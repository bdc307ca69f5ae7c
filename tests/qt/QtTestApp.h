#pragma once
// One Qt application object for the whole test program, created on first use (not at
// static initialisation, so that listing the tests needs no display).

namespace qttest {

void EnsureApplication();

}  // namespace qttest

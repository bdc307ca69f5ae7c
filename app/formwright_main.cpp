// formwright: the converter's windows on the Qt backend.

#include <cstdio>
#include <cstring>

#include "app/Convert.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
  // --version is answered before anything of Qt exists: it needs no display and opens no window.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    const bool written = std::printf("formwright %s\n", FORMWRIGHT_VERSION) > 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
  }
  // The application object first: it takes the arguments before Qt removes its own, and
  // nothing may touch Qt before it exists. ConverterMain gets the untouched argv.
  qtbackend::QtApplication qt(argc, argv);
  qtbackend::InstallQtBackend();
  return ConverterMain(argc, argv);
}

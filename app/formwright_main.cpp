// formwright: the converter's windows on the Qt backend.

#include "app/Convert.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
  // The application object first: it takes the arguments before Qt removes its own, and
  // nothing may touch Qt before it exists. ConverterMain gets the untouched argv.
  qtbackend::QtApplication qt(argc, argv);
  qtbackend::InstallQtBackend();
  return ConverterMain(argc, argv);
}

// Build step: the interface dictionary from its text exchange file.
//   formwright-make-lgf <Convert.lgt (UTF-8)> <Convert.lgf>

#include <cstdio>
#include <string>

#include "app/InterfaceDictionary.h"
#include "localiser/DictionaryRegistry.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEXT_FILE DICTIONARY_FILE\n", argv[0]);
    return 2;
  }
  StartLocalisationUnit();
  std::string error;
  const bool made = MakeInterfaceDictionary(argv[1], argv[2], error);
  ExitLocalisationUnit();
  if (!made) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

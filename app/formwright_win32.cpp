// formwright.exe: the converter's windows on the system's own controls.

#include <string>
#include <vector>

#include "app/Convert.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>  // before the headers built on it

#include <shellapi.h>

int main() {
  // The arguments as the system has them (UTF-16), in UTF-8 as the program takes file names.
  int argc = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; wide && i < argc; ++i) args.push_back(win32backend::PathFromWide(wide[i]));
  if (wide) LocalFree(wide);
  if (args.empty()) args.emplace_back("formwright");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  win32backend::InstallWin32Backend();
  return ConverterMain(static_cast<int>(args.size()), argv.data());
}

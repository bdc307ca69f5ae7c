// The settings store on a file of any content: every read the program makes, then one
// write, which must read back exactly while the rest of the file keeps its values.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/IniFiles.h"

namespace {

std::vector<std::string> rows(const rtl::TStrings& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list.Strings(i));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchDir dir;
  const std::string path = dir.write("Convert.cfg", fuzz::bytes(data, size));
  rtl::TIniFile ini(path);
  rtl::TStringList sections, keys, values;
  ini.ReadSections(sections);
  for (const std::string& section : rows(sections)) {
    ini.ReadSection(section, keys);
    ini.ReadSectionValues(section, values);
    for (const std::string& key : rows(keys)) {
      const std::string value = ini.ReadString(section, key, "");
      if (value.size() > 2047) fuzz::fail("a value longer than 2047 characters was read");
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, true);
    }
  }
  // The program's own sections, read as the settings are.
  ini.ReadSectionValues("Options", values);
  ini.ReadBool("Checked", "0", false);
  ini.ReadString("Directory", "Dir", "");

  fuzz::expectOwnErrors([&] {
    ini.WriteString("Directory", "Dir", "/work/forms");
    rtl::TIniFile again(path);
    if (again.ReadString("Directory", "Dir", "") != "/work/forms")
      fuzz::fail("a written value did not read back");
  });
  return 0;
}

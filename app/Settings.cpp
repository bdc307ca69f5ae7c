/*
 * Keeps the converter's rules, a directory, the language and the window placement in an INI file.
 * A rule's list position is its key in four shared sections, while its replacement lines fill a
 * section named after the pattern or, where that name would clash, after the position. Reading,
 * writing and erasing take this name from LinesSectionName, so they meet the same section only
 * while pattern and position stay the same.
 */
#include "app/Settings.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/SysUtils.h"

const char* const kConfigFileName = "Convert.cfg";

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kChecked = "Checked";
constexpr const char* kIncludeSubString = "IncludeSubString";
constexpr const char* kAction = "Action";
constexpr const char* kDirectory = "Directory";
constexpr const char* kDir = "Dir";
constexpr const char* kLanguage = "Language";
constexpr const char* kCurrentLang = "CurrentLang";
constexpr const char* kWindow = "Window";
// Upper case because it is compared with an upper-cased pattern; apart from case it must match
// kPositionalSection.
constexpr std::string_view kPositionalPrefix = "~LINES ";
constexpr const char* kPositionalSection = "~Lines ";

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

}  // namespace

std::string DefaultConfigFileName() {
  return rtl::FileBesideExecutable(kConfigFileName);
}

// True when the pattern can serve as a section name as it stands. Outer blanks, a closing bracket
// and line breaks do not fit a bracketed header line, and the reserved names are sections with
// other contents.
bool IsSafeLinesSection(const std::string& propertyName) {
  if (propertyName.empty() || IsWhite(propertyName.front()) || IsWhite(propertyName.back())) return false;
  if (propertyName.find_first_of("]\r\n") != std::string::npos) return false;
  static constexpr std::array kReserved = {kOptions,   kChecked,  kIncludeSubString, kAction,
                                           kDirectory, kLanguage, kWindow};
  if (std::any_of(kReserved.begin(), kReserved.end(),
                  [&](const char* name) { return rtl::SameText(propertyName, name); }))
    return false;
  return rtl::UpperCase(propertyName).rfind(kPositionalPrefix, 0) != 0;
}

std::string LinesSectionName(const TCharacterItem& rule, int position) {
  if (IsSafeLinesSection(rule.PropertyName)) return rule.PropertyName;
  return kPositionalSection + rtl::IntToStr(position);
}

StoredSettings ReadConfig(const std::string& fileName, TCharactersList& rules) {
  rules.Clear();
  rtl::TIniFile ini(fileName);
  rtl::TStringList pairs;
  ini.ReadSectionValues(kOptions, pairs);
  for (int n = 0; n < pairs.Count(); ++n) {
    const std::string pair = pairs.Strings(n);
    const size_t eq = pair.find('=');
    const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    auto rule = std::make_unique<TCharacterItem>();
    // The first bar divides the value: "A|B|C" gives title "A" and pattern "B|C". Without a bar
    // the whole value is the pattern.
    const size_t bar = value.find('|');
    rule->Title = bar == std::string::npos ? std::string() : value.substr(0, bar);
    rule->PropertyName = rtl::UpperCase(bar == std::string::npos ? value : value.substr(bar + 1));
    // The flags are looked up by the pair's place in the section, not by its own key; WriteConfig
    // numbers rules from 0 without gaps, so both agree.
    const std::string key = rtl::IntToStr(n);
    rule->Checked = ini.ReadBool(kChecked, key, false);
    rule->IncludeSubString = ini.ReadBool(kIncludeSubString, key, false);
    rule->Action = ini.ReadBool(kAction, key, true);
    const std::string section = LinesSectionName(*rule, n);
    rtl::TStringList keys;
    ini.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      std::string line = ini.ReadString(section, rtl::IntToStr(k), "");
      if (!line.empty()) rule->Lines.push_back(std::move(line));
    }
    rules.Add(std::move(rule));
  }
  StoredSettings stored;
  stored.directory = ini.ReadString(kDirectory, kDir, "");
  stored.language = ini.ReadInteger(kLanguage, kCurrentLang, 0);
  return stored;
}

void WriteConfig(const std::string& fileName, const TCharactersList& rules, const std::string& directory,
                 std::optional<int> language) {
  rtl::TIniFile ini(fileName);
  // Keys are positions: a list that shrank from five rules to three would otherwise leave keys 3
  // and 4, and ReadConfig would bring those rules back.
  for (const char* section : {kChecked, kOptions, kIncludeSubString, kAction}) ini.EraseSection(section);
  for (int n = 0; n < rules.Count(); ++n) {
    const TCharacterItem& rule = *rules.Items(n);
    const std::string key = rtl::IntToStr(n);
    ini.WriteString(kOptions, key, rule.Title + "|" + rule.PropertyName);
    ini.WriteBool(kChecked, key, rule.Checked);
    ini.WriteBool(kIncludeSubString, key, rule.IncludeSubString);
    ini.WriteBool(kAction, key, rule.Action);
    const std::string section = LinesSectionName(rule, n);
    ini.EraseSection(section);
    for (size_t k = 0; k < rule.Lines.size(); ++k)
      ini.WriteString(section, rtl::IntToStr(static_cast<int>(k)), rule.Lines[k]);
  }
  ini.WriteString(kDirectory, kDir, directory);
  if (language) ini.WriteInteger(kLanguage, kCurrentLang, *language);
}

std::optional<WindowPlacement> ReadWindowPlacement(const std::string& fileName) {
  rtl::TIniFile ini(fileName);
  WindowPlacement p;
  int* fields[] = {&p.left, &p.top, &p.width, &p.height};
  const char* names[] = {"Left", "Top", "Width", "Height"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string text = ini.ReadString(kWindow, names[i], "");
    // One missing or non-numeric value discards the whole placement, so no caller gets a partly
    // filled one.
    if (!rtl::TryStrToInt(text, *fields[i])) return std::nullopt;
  }
  return p;
}

void WriteWindowPlacement(const std::string& fileName, const WindowPlacement& placement) {
  rtl::TIniFile ini(fileName);
  ini.WriteInteger(kWindow, "Left", placement.left);
  ini.WriteInteger(kWindow, "Top", placement.top);
  ini.WriteInteger(kWindow, "Width", placement.width);
  ini.WriteInteger(kWindow, "Height", placement.height);
}

// Needs the pattern and position the rule had when last written; position matters only for a
// pattern that IsSafeLinesSection refuses.
void EraseRuleLines(const std::string& fileName, const TCharacterItem& rule, int position) {
  rtl::TIniFile ini(fileName);
  ini.EraseSection(LinesSectionName(rule, position));
}

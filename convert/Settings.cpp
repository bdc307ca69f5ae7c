/*
 * Turns the INI settings file into a rule list, a directory and a language number, and back.
 * Reading goes through ReadConfigFrom, which ReadConfig and ReadConfigBytes share, with numbers
 * and flags checked by ReadNumber and ReadFlag so that a damaged value falls back to its default.
 * LinesSectionName decides where a rule's replacement lines live; reading, writing, erasing and
 * the search for unknown sections rely on it, so they must agree on a rule's pattern and position.
 * A caller about to write takes the name from DefaultConfigWriteFileName and calls
 * PrepareConfigWrite first. Window placements are kept in the same file but are read and written
 * apart from the rules.
 */
#include "convert/Settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <limits>
#include <unordered_set>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/StagedFile.h"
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
// Upper case because it is compared with upper-cased names; kPositionalSection is the spelling
// written to the file. The two must stay the same apart from case.
constexpr std::string_view kPositionalPrefix = "~LINES ";
constexpr const char* kPositionalSection = "~Lines ";

// Line breaks are not in this set; IsSafeLinesSection rejects them separately, wherever they stand
// in the name.
bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A number of the settings file: decimal with an optional sign, or hexadecimal after a
// leading "0x" or "0X". Anything else ("$10", "1e3", "", ...) is unreadable and gives the
// default; the shapes checked here, the runtime layer's parser reads the value.
int ReadNumber(rtl::TIniFile& ini, const char* section, const std::string& key, int defaultValue) {
  const std::string text = ini.ReadString(section, key, "");
  // The test on start matters because all_of is true for an empty range: without it "" and a lone
  // "+" would pass as numbers.
  const auto digitsFrom = [&](size_t start, auto isDigit) {
    return start < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                              [&](unsigned char c) { return isDigit(c) != 0; });
  };
  // "0x1F" is taken as hexadecimal. "0x" is too short and "-0x1F" does not start with 0, so both
  // go to the decimal test, fail at the x and give the default.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (hex ? !digitsFrom(2, ::isxdigit) : !digitsFrom(sign, ::isdigit)) return defaultValue;
  return rtl::StrToIntDef(text, defaultValue);
}

// Any readable number other than 0 counts as true, so 2 and -1 do too; unreadable text gives the
// default.
bool ReadFlag(rtl::TIniFile& ini, const char* section, const std::string& key, bool defaultValue) {
  return ReadNumber(ini, section, key, defaultValue ? 1 : 0) != 0;
}

}  // namespace

std::string DefaultConfigFileName() {
  return rtl::ReadPathBesideExecutable(kConfigFileName);
}

std::string DefaultConfigWriteFileName() {
  std::string perUser = rtl::UserConfigFolder() + kConfigFileName;
  if (rtl::FileExists(perUser)) return perUser;
  return rtl::WritePathBesideExecutable(kConfigFileName);
}

// readName changes only at the end, so after a failed copy the caller still reads the old file. An
// existing target is never overwritten here, and when neither file exists only the name changes.
void PrepareConfigWrite(std::string& readName, const std::string& writeName) {
  if (readName == writeName) return;
  if (rtl::FileExists(readName) && !rtl::FileExists(writeName)) {
    std::string bytes;
    try {
      if (!rtl::ReadFileBytes(readName, bytes))
        throw rtl::EIniFileException("Unable to write to " + writeName);
      rtl::ReplaceFile(writeName, bytes);
    } catch (const rtl::EFCreateError&) {
      // Raised as the INI exception, so a failed copy looks to the caller like a refused write in
      // WriteConfig.
      throw rtl::EIniFileException("Unable to write to " + writeName);
    }
  }
  readName = writeName;
}

bool IsSafeLinesSection(const std::string& propertyName) {
  if (propertyName.empty() || IsWhite(propertyName.front()) || IsWhite(propertyName.back())) return false;
  if (propertyName.find_first_of("]\r\n") != std::string::npos) return false;
  // The same seven names stand in kOwn in UnknownSectionsOf; a new section of the layout belongs
  // in both. A pattern let through here would have WriteConfig erase that section as its lines
  // section.
  static constexpr std::array kReserved = {kOptions,  kChecked, kIncludeSubString, kAction, kDirectory,
                                           kLanguage, kWindow};
  if (std::any_of(kReserved.begin(), kReserved.end(),
                  [&](const char* name) { return rtl::SameText(propertyName, name); }))
    return false;
  return rtl::UpperCase(propertyName).rfind(kPositionalPrefix, 0) != 0;
}

std::string LinesSectionName(const TCharacterItem& rule, int position) {
  if (IsSafeLinesSection(rule.PropertyName)) return rule.PropertyName;
  return kPositionalSection + rtl::IntToStr(position);
}

namespace {

StoredSettings ReadConfigFrom(rtl::TIniFile& ini, TCharactersList& rules) {
  rules.Clear();
  rtl::TStringList pairs;
  ini.ReadSectionValues(kOptions, pairs);
  for (int n = 0; n < pairs.Count(); ++n) {
    const std::string pair = pairs.Strings(n);
    const size_t eq = pair.find('=');
    const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    auto rule = std::make_unique<TCharacterItem>();
    // The first bar separates the title: "Fonts|Font.Name" gives Title "Fonts" and PropertyName
    // "FONT.NAME". Without a bar the whole value is the pattern and the title is empty.
    const size_t bar = value.find('|');
    rule->Title = bar == std::string::npos ? std::string() : value.substr(0, bar);
    rule->PropertyName = rtl::UpperCase(bar == std::string::npos ? value : value.substr(bar + 1));
    const std::string key = rtl::IntToStr(n);
    rule->Checked = ReadFlag(ini, kChecked, key, false);
    rule->IncludeSubString = ReadFlag(ini, kIncludeSubString, key, false);
    // A missing action means delete, while the two flags above default to off, so a rule with only
    // its [Options] entry is an unchecked delete rule.
    rule->Action = ReadFlag(ini, kAction, key, true);
    const std::string section = LinesSectionName(*rule, n);
    rtl::TStringList keys;
    ini.ReadSection(section, keys);
    // The keys serve only as a count; the lines are read by number from 0, which keeps their
    // order. Empty values are dropped, so "a", "", "b" becomes two lines.
    for (int k = 0; k < keys.Count(); ++k) {
      std::string line = ini.ReadString(section, rtl::IntToStr(k), "");
      if (!line.empty()) rule->Lines.push_back(std::move(line));
    }
    rules.Add(std::move(rule));
  }
  StoredSettings stored;
  stored.directory = ini.ReadString(kDirectory, kDir, "");
  stored.language = ReadNumber(ini, kLanguage, kCurrentLang, 0);
  return stored;
}

std::vector<std::string> UnknownSectionsOf(rtl::TIniFile& ini, const TCharactersList& rules);

}  // namespace

StoredSettings ReadConfig(const std::string& fileName, TCharactersList& rules) {
  // One read of the file for all the rules.
  rtl::TIniFile ini(fileName, rtl::TIniRefresh::FirstCall);
  return ReadConfigFrom(ini, rules);
}

StoredSettings ReadConfigBytes(const std::string& fileName, std::string bytes, TCharactersList& rules,
                               std::vector<std::string>& unknown) {
  rtl::TIniFile ini(fileName, std::move(bytes));
  // The rules must be filled before the next call, which needs their patterns to recognize their
  // lines sections.
  StoredSettings stored = ReadConfigFrom(ini, rules);
  unknown = UnknownSectionsOf(ini, rules);
  return stored;
}

void WriteConfig(const std::string& fileName, const TCharactersList& rules, const std::string& directory,
                 std::optional<int> language) {
  // One save of the whole file, not one per value.
  rtl::TIniFile ini(fileName, rtl::TIniRefresh::FirstCall, rtl::TIniSave::OnUpdateFile);
  // Erased first so that a shorter list leaves nothing behind: going from five rules to three
  // would otherwise keep entries 3 and 4. Sections not touched here, such as [Window], stay in the
  // file.
  for (const char* section : {kChecked, kOptions, kIncludeSubString, kAction}) ini.EraseSection(section);
  for (int n = 0; n < rules.Count(); ++n) {
    const TCharacterItem& rule = *rules.Items(n);
    const std::string key = rtl::IntToStr(n);
    ini.WriteString(kOptions, key, rule.Title + "|" + rule.PropertyName);
    ini.WriteBool(kChecked, key, rule.Checked);
    ini.WriteBool(kIncludeSubString, key, rule.IncludeSubString);
    ini.WriteBool(kAction, key, rule.Action);
    const std::string section = LinesSectionName(rule, n);
    // Clears the old lines, so a replacement that became shorter does not keep its former tail.
    ini.EraseSection(section);
    for (size_t k = 0; k < rule.Lines.size(); ++k)
      ini.WriteString(section, rtl::IntToStr(static_cast<int>(k)), rule.Lines[k]);
  }
  ini.WriteString(kDirectory, kDir, directory);
  if (language) ini.WriteInteger(kLanguage, kCurrentLang, *language);
  ini.UpdateFile();
}

std::vector<std::string> UnknownSections(const std::string& fileName, const TCharactersList& rules) {
  rtl::TIniFile ini(fileName, rtl::TIniRefresh::FirstCall);
  return UnknownSectionsOf(ini, rules);
}

namespace {

std::vector<std::string> UnknownSectionsOf(rtl::TIniFile& ini, const TCharactersList& rules) {
  rtl::TStringList sections;
  ini.ReadSections(sections);
  static constexpr std::array kOwn = {kOptions,  kChecked, kIncludeSubString, kAction, kDirectory,
                                      kLanguage, kWindow};
  // The rules' own sections, compared as SameText compares (the code page's lower case).
  std::unordered_set<std::string> ruleSections;
  ruleSections.reserve(static_cast<size_t>(rules.Count()));
  for (int n = 0; n < rules.Count(); ++n)
    ruleSections.insert(rtl::AnsiLowerCase(LinesSectionName(*rules.Items(n), n)));
  std::vector<std::string> unknown;
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string name = sections.Strings(i);
    const bool known =
        std::any_of(kOwn.begin(), kOwn.end(), [&](const char* own) { return rtl::SameText(name, own); }) ||
        rtl::UpperCase(name).rfind(kPositionalPrefix, 0) == 0 ||
        ruleSections.count(rtl::AnsiLowerCase(name)) > 0;
    if (!known) unknown.push_back(name);
  }
  return unknown;
}

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const std::string& fileName, const std::string& prefix) {
  rtl::TIniFile ini(fileName);
  WindowPlacement p;
  int* fields[] = {&p.left, &p.top, &p.width, &p.height};
  const char* names[] = {"Left", "Top", "Width", "Height"};
  for (size_t i = 0; i < 4; ++i) {
    // Marks a missing or unreadable value, since 0 and negative coordinates are valid: Left=-8 is
    // accepted, but an empty Width makes the whole result nothing.
    constexpr int kUnread = std::numeric_limits<int>::min();
    *fields[i] = ReadNumber(ini, kWindow, prefix + names[i], kUnread);
    if (*fields[i] == kUnread) return std::nullopt;
  }
  return p;
}

void WriteWindowPlacement(const std::string& fileName, const WindowPlacement& placement,
                          const std::string& prefix) {
  rtl::TIniFile ini(fileName);
  // These key names must match the ones ReadWindowPlacement looks up.
  ini.WriteInteger(kWindow, prefix + "Left", placement.left);
  ini.WriteInteger(kWindow, prefix + "Top", placement.top);
  ini.WriteInteger(kWindow, prefix + "Width", placement.width);
  ini.WriteInteger(kWindow, prefix + "Height", placement.height);
}

// The rule must be passed with the pattern and position it was stored under, because the section
// name is worked out from them again.
void EraseRuleLines(const std::string& fileName, const TCharacterItem& rule, int position) {
  rtl::TIniFile ini(fileName);
  ini.EraseSection(LinesSectionName(rule, position));
}

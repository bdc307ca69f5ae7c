#pragma once
// The settings file "Convert.cfg": the rules, the directory field and the language choice.
//
// Layout (an INI file; section and key names ignore letter case):
//   [Options]            n=Title|PropertyName   for the rule at position n (from 0)
//   [Checked]            n=1 or 0
//   [IncludeSubString]   n=1 or 0
//   [Action]             n=1 (delete) or 0 (replace)
//   [<PropertyName>]     k=replacement line k (from 0) of the rule with that pattern
//   [Directory]          Dir=the directory field
//   [Language]           CurrentLang=position of the chosen item of the Language menu
//   [Window]             Left, Top, Width, Height: the main window's place and client size
//
// A pattern cannot always name its lines section: it may equal one of the seven section
// names above, hold a "]" or a line break, begin or end with white space (the store trims
// section names), be empty, or begin with "~LINES " (the prefix below). Such a rule keeps
// its lines in the section "~Lines <n>" of its position n instead, written and read the
// same way, so it never overwrites another section and its lines survive a round trip.
// The values lose the blanks at their ends when read back, as the store reads them.

#include <optional>
#include <string>
#include <vector>

#include "convert/CharLo.h"

extern const char* const kConfigFileName;  // "Convert.cfg"

// Where the settings file is read: the per-user one when it exists, else the one beside
// the executable (an installed program's own, also in a read-only folder).
std::string DefaultConfigFileName();
// Where it is written: the per-user one when it exists (so that the next start reads what
// was written), else beside the executable when that folder is writable, else per-user.
std::string DefaultConfigWriteFileName();
// Called before each write or erasure: when the file to be written is not the one read,
// it starts as a copy of the one read (when that exists) and is the one read from then on,
// so nothing of the installed settings is lost and a first start reads back its rules.
void PrepareConfigWrite(std::string& readName, const std::string& writeName);

// True when the pattern can name its own lines section.
bool IsSafeLinesSection(const std::string& propertyName);
// The section that holds the replacement lines of the rule at `position`.
std::string LinesSectionName(const TCharacterItem& rule, int position);

struct StoredSettings {
  std::string directory;  // [Directory] Dir, empty by default
  int language = 0;       // [Language] CurrentLang, 0 by default
};

// Clears the rules, then reads them, the directory and the language choice. A missing
// file, section or key gives the defaults; nothing is reported.
StoredSettings ReadConfig(const std::string& fileName, TCharactersList& rules);

// ReadConfig and UnknownSections over the bytes of a file already read once (a pipe or
// standard input cannot be read again); `fileName` only names it.
StoredSettings ReadConfigBytes(const std::string& fileName, std::string bytes, TCharactersList& rules,
                               std::vector<std::string>& unknown);

// Stores the rules and the directory field; the language choice only when one is given,
// else its old value stays. A refused write raises EIniFileException "Unable to write to %s".
void WriteConfig(const std::string& fileName, const TCharactersList& rules, const std::string& directory,
                 std::optional<int> language);

// The sections of the file that its layout does not know, in file order: none of the seven
// named above ("Window" included), no lines section of one of `rules` (the rules read from this file), and no
// "~Lines <n>" section. A hand-edited file with such a section holds a misspelling.
std::vector<std::string> UnknownSections(const std::string& fileName, const TCharactersList& rules);

// A window's place and client size as the last run left them: the main window's as [Window]
// Left, Top, Width, Height; another window's under its prefix ("Summary": SummaryLeft, ...).
struct WindowPlacement {
  int left = 0, top = 0, width = 0, height = 0;
};
// Nothing when the file has no complete placement.
std::optional<WindowPlacement> ReadWindowPlacement(const std::string& fileName,
                                                   const std::string& prefix = "");
void WriteWindowPlacement(const std::string& fileName, const WindowPlacement& placement,
                          const std::string& prefix = "");

// Erases the lines section of the rule at `position` at once (used by the rule editor).
void EraseRuleLines(const std::string& fileName, const TCharacterItem& rule, int position);

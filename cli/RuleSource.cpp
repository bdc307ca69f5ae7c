/*
 * Gathers rules from command line arguments, settings files and project rules files into the
 * caller's list, keeping the order in which they are given. What is refused here leaves as
 * ERuleSourceError, with a message that names the source. TRulesFinder climbs from a folder
 * towards the root to find project rules files, and remembers both the parsed files and the answer
 * for each folder. Its AppendRules looks only at files already loaded, so For or Load has to come
 * first.
 */
#include "cli/RuleSource.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/FormFile.h"
#include "convert/RulesFile.h"
#include "convert/Settings.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace cli {

namespace {

[[noreturn]] void Refuse(const std::string& what, const std::string& problem) {
  throw ERuleSourceError(ShownName(what) + ": " + problem);
}

}  // namespace

void AppendRulesFromFile(const std::string& fileName, TCharactersList& rules, bool requireRules) {
  // The settings store reads a file it cannot open as an empty one; here that is an error.
  // The file is read once: a pipe (`<(...)`, /dev/stdin) gives its bytes only to the first read.
  std::string bytes;
  if (rtl::DirectoryExists(fileName)) Refuse(fileName, "cannot read the settings file: Is a directory");
  if (!rtl::ReadFileBytes(fileName, bytes))
    Refuse(fileName, "cannot read the settings file: " + std::generic_category().message(errno));
  // Read into a list of its own, so that a file refused below adds nothing to the caller's rules.
  TCharactersList read;
  std::vector<std::string> unknown;
  ReadConfigBytes(fileName, std::move(bytes), read, unknown);
  if (!unknown.empty())
    Refuse(fileName, "section [" + unknown.front() +
                         "] is none of the settings file's (Options, Checked, IncludeSubString, Action, the "
                         "lines of a rule, Directory, Language; see docs/rules.md)");
  if (requireRules && read.Count() == 0) Refuse(fileName, "holds no rule (its [Options] section lists none)");
  rules.AppendAll(read);
}

// Returns the file's root flag, which ends the climb in TRulesFinder::For. A parse error is
// rethrown as ERuleSourceError with its text unchanged, so callers meet one exception type.
bool AppendProjectRules(const std::string& fileName, TCharactersList& rules) {
  std::string bytes;
  if (rtl::DirectoryExists(fileName)) Refuse(fileName, "cannot read the rules file: Is a directory");
  if (!rtl::ReadFileBytes(fileName, bytes))
    Refuse(fileName, "cannot read the rules file: " + std::generic_category().message(errno));
  try {
    return ParseRulesFile(bytes, ShownName(fileName), rules).root;
  } catch (const ERulesFileError& e) {
    throw ERuleSourceError(e.what());
  }
}

// Each file is parsed once and then served from files_. A file that throws is not stored, so the
// next call tries it again.
const TRulesFinder::Loaded& TRulesFinder::Load(const std::string& file) {
  auto it = files_.find(file);
  if (it != files_.end()) return it->second;
  Loaded loaded;
  loaded.rules = std::make_shared<TCharactersList>();
  loaded.root = AppendProjectRules(file, *loaded.rules);
  return files_.emplace(file, std::move(loaded)).first->second;
}

// With rules files in /a and /a/b, the folder /a/b/c gets the one of /a first and that of /a/b
// second. If the one in /a/b is marked as root, it is the only one returned.
std::vector<std::string> TRulesFinder::For(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path at = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec).lexically_normal();
  // A path such as "/a/b/" has an empty last part; dropping it gives "/a/b", so both spellings
  // share one entry in folders_. The root itself is kept as it is.
  if (!at.has_filename() && at != at.root_path()) at = at.parent_path();
  auto known = folders_.find(at.string());
  if (known != folders_.end()) return known->second;
  // Nearest first while searching; given back farthest first.
  std::vector<std::string> nearest;
  // Rules files may be ours, root's, or those of the forms' own owner (a checkout that root
  // converts in a container, say).
  rtl::TFileInfo formsFolder;
  const bool formsOwnerKnown = rtl::fs::Stat(at.string(), formsFolder) == 0;
  for (fs::path dir = at;; dir = dir.parent_path()) {
    const std::string candidate = (dir / kRulesFileName).string();
    // symlink_status does not follow links, so a link whose target is missing counts as found and
    // goes on to Load instead of being passed over.
    if (fs::exists(fs::symlink_status(candidate, ec)) && !fs::is_directory(candidate, ec)) {
      // A rules file found above the forms rewrites them unasked, so one that someone else
      // could have put there or changed (in /tmp, say) is not taken.
      rtl::TFileInfo st;
      // The bit 0002 lets others write: mode 0666 has it, 0644 does not. It leads to a refusal
      // whoever owns the file.
      if (rtl::fs::Stat(candidate, st) == 0 && ((st.owner != rtl::fs::EffectiveUser() && st.owner != 0 &&
                                                 !(formsOwnerKnown && st.owner == formsFolder.owner)) ||
                                                (st.mode & 0002) != 0))
        Refuse(candidate, std::string("not read: ") +
                              ((st.mode & 0002) != 0 ? "anyone may write it" : "another user owns it") +
                              "; name it with --rules to use it");
      nearest.push_back(candidate);
      // Tested after the push, so the root file itself takes part and only those above it are left
      // out.
      if (Load(candidate).root) break;
    }
    // Stops at the top; the second test catches a path that is its own parent, on which the loop
    // would never end.
    if (dir == dir.root_path() || dir.parent_path() == dir) break;
  }
  std::vector<std::string> files(nearest.rbegin(), nearest.rend());
  folders_.emplace(at.string(), files);
  return files;
}

void TRulesFinder::AppendRules(const std::string& file, TCharactersList& rules) const {
  // at() throws for a file that was never loaded. The items are copied, so the cached list stays
  // whole for the next folder that uses it.
  const TCharactersList& loaded = *files_.at(file).rules;
  for (int i = 0; i < loaded.Count(); ++i) rules.Add(std::make_unique<TCharacterItem>(*loaded.Items(i)));
}

// A line ends at CR LF, a lone CR, a lone LF, or a backslash followed by the letter n. Empty text
// gives one empty line, and a break at the end gives an empty last line.
std::vector<std::string> SplitRuleLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The CR of a pair is dropped and the LF after it makes the break, so the pair counts once.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
      if (c == '\\') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back() += c;
  }
  return lines;
}

std::string JoinRuleLines(const std::vector<std::string>& lines) {
  std::string joined;
  // Puts a backslash and an n between lines, the form SplitRuleLines takes apart again: "a" and
  // "b" become a\nb on a single line.
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\\n" : "") + lines[i];
  return joined;
}

std::unique_ptr<TCharacterItem> MakeRule(const std::string& what, const std::string& title,
                                         const std::string& pattern, bool substring, bool deletes,
                                         std::vector<std::string> lines) {
  auto rule = std::make_unique<TCharacterItem>();
  // The name is stored trimmed and in upper case, while a title made from it keeps the typed case:
  // " Font.Name " gives FONT.NAME and "Delete property Font.Name".
  rule->PropertyName = rtl::UpperCase(rtl::TrimBlanks(pattern));
  if (rule->PropertyName.empty()) Refuse(what, "the property name is empty");
  rule->Title = rtl::TrimBlanks(title);
  if (rule->Title.empty())
    rule->Title = (deletes ? "Delete property " : "Replace property ") + rtl::TrimBlanks(pattern);
  rule->Checked = true;
  rule->IncludeSubString = substring;
  rule->Action = deletes;
  // Lines handed in for a deleting rule are dropped.
  if (!deletes) rule->Lines = std::move(lines);
  return rule;
}

// Separate from MakeRule, which accepts such titles and names; BuildRules does not call it.
void CheckStorable(const std::string& what, const TCharacterItem& rule) {
  if (rule.Title.find('|') != std::string::npos)
    Refuse(what, "the title must not contain the character \"|\"");
  if (!IsSafeLinesSection(rule.PropertyName))
    Refuse(what, "the settings file cannot keep the property name \"" + rule.PropertyName +
                     "\" (one of its own section names, \"~Lines \" at the start, \"]\" or a line break in "
                     "it, or white space at an end)");
}

void SplitReplaceArgument(const std::string& argument, std::string& name, std::vector<std::string>& lines) {
  // Only the first "=" separates: "Caption=a=b" gives the name Caption and the line "a=b".
  const size_t eq = argument.find('=');
  if (eq == std::string::npos)
    Refuse("--replace " + argument, "needs NAME=LINE (the property name, \"=\", the replacement lines)");
  name = argument.substr(0, eq);
  const std::string value = argument.substr(eq + 1);
  // Nothing after the "=" means no lines at all, where SplitRuleLines would give one empty line.
  lines = value.empty() ? std::vector<std::string>{} : SplitRuleLines(value);
}

void BuildRules(const std::vector<RuleArgument>& arguments, TCharactersList& rules) {
  // Holds for the --delete and --replace arguments that follow until it is switched again, so the
  // order of arguments matters. Rules read from files are not affected.
  bool substring = false;
  for (const RuleArgument& a : arguments) {
    switch (a.kind) {
      case RuleArgument::Kind::Substring:
        substring = true;
        break;
      case RuleArgument::Kind::NoSubstring:
        substring = false;
        break;
      case RuleArgument::Kind::Delete:
        rules.Add(MakeRule("--delete " + a.text, "", a.text, substring, true, {}));
        break;
      case RuleArgument::Kind::Replace: {
        std::string name;
        std::vector<std::string> lines;
        SplitReplaceArgument(a.text, name, lines);
        rules.Add(MakeRule("--replace " + a.text, "", name, substring, false, std::move(lines)));
        break;
      }
      case RuleArgument::Kind::RulesFrom:
        AppendRulesFromFile(a.text, rules, true);
        break;
      // The root flag is ignored, as a file named outright involves no climb.
      case RuleArgument::Kind::Rules:
        (void)AppendProjectRules(a.text, rules);
        break;
    }
  }
}

}  // namespace cli

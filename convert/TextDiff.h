#pragma once
// A unified diff of two texts given as lines, so a user can see what a rule set does to
// a form before trusting it. Shortest edit script (Myers), then hunks with context.

#include <string>
#include <string_view>
#include <vector>

enum class DiffOp { Equal, Delete, Insert };

struct DiffEdit {
  DiffOp op;
  int oldIndex;  // line of the old text (Equal, Delete), else -1
  int newIndex;  // line of the new text (Equal, Insert), else -1
};

// A shortest edit script from `a` to `b`; within a run of changes deletions come first.
std::vector<DiffEdit> DiffLines(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The unified diff ("---", "+++", "@@ -l,n +l,n @@" hunks, lines ending in "\n"), or an
// empty text when the two are equal.
std::string UnifiedDiff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        std::string_view oldName, std::string_view newName, int context = 3);

// The lines of a text as patch counts them: each up to and with its "\n", so a CR before it
// stays in the line; a last line without a break is kept as it is.
std::vector<std::string> LinesWithBreaks(std::string_view text);

// The unified diff of two whole texts in which every line keeps its own break, so that
// patch and git apply take it for files with CR LF line ends; a last line without a break
// is followed by "\ No newline at end of file".
std::string UnifiedDiffOfTexts(std::string_view a, std::string_view b, std::string_view oldName,
                               std::string_view newName, int context = 3);

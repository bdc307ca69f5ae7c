#pragma once
// Bringing texts back into a dictionary: each incoming entry is matched to an entry the
// dictionary already holds, whose other texts it fills or replaces, and only entries that
// match none are added. The exchange formats read a file into incoming entries; this is
// where they meet the dictionary (the command line's "import --update").

#include <optional>
#include <string>
#include <vector>

class TItemSession;

// One entry as a file gives it: one text per column of the dictionary, in column order
// ("" where the file gives none), and the format's own name for the entry when it carries
// one (a message context, a unit id).
struct TIncomingEntry {
  std::vector<std::string> Texts;
  std::optional<std::string> Key;
};

struct TMergeOptions {
  // The column whose text identifies an entry; -1: the dictionary's default language
  // (DefaultLanguageIndex).
  int MatchColumn = -1;
  // The column that holds the entries' keys; -1: keys are not matched. An incoming entry
  // whose text in MatchColumn finds nothing is matched by its Key to the entry holding that
  // text in KeyColumn.
  int KeyColumn = -1;
};

struct TMergeCounts {
  int Added = 0;      // entries that matched none and were added
  int Updated = 0;    // matched entries that got at least one new or changed text
  int Unchanged = 0;  // matched entries that already held every text given
  bool operator==(const TMergeCounts&) const = default;
};

// The first column that is not a remark column, -1 when there is none.
int DefaultLanguageIndex(TItemSession& Dictionary);

// Merges the incoming entries in order. A matched entry takes every non-empty incoming
// text (an empty one never erases a text); an entry matched by key also takes the new text
// of the match column. Incoming entries without any text are passed over; later incoming
// entries see what earlier ones did, so two incoming entries of one text merge into one.
// When several entries hold the matched text, the first of them in the column's word list
// is the one updated. Everything is checked before anything changes: an entry whose texts
// do not fit the columns, or a match or key column outside them, raises ELangException
// and the dictionary stays as it was.
TMergeCounts MergeEntries(TItemSession& Dictionary, const std::vector<TIncomingEntry>& Incoming,
                          const TMergeOptions& Options = {});

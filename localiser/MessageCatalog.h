#pragma once
// What the translators' formats (PO, XLIFF) share: a dictionary seen as a list of
// messages from its default column into one target column, and the way such a list
// comes back into the dictionary.
//
// The default column is the first column that is not a remark column. A message's source
// is an entry's text there; entries without one take no part. Two entries with the same
// source are told apart by a context, "#1", "#2", ... in entry order; a source that only
// one entry has gets no context. The remark columns travel as one comment: the text alone
// when the dictionary has one remark column, else one "Name: text" line per column.
//
// Texts of a catalog are UTF-8 with "\n" line breaks; the dictionary's are in the ANSI
// code page with CR LF.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TItemSession;
class TLanguage;

struct TCatalogMessage {
  std::string Context;
  std::string Source;
  std::string Target;   // empty: not translated
  std::string Remarks;  // empty: none
  std::string Id;       // stable: the same context and source give the same id
  bool Plural = false;  // read from a message with plural forms: Target is its first form
  int Entry = -1;       // CatalogOf: the entry the message stands for
  // Written for translators, never read back into columns (extract makes them anew): where
  // the text was found ("Form1.Button1.Caption (TButton)"), the forms that use it, and,
  // for a text that replaced an older one on its control, that older text (the target is
  // then the older text's translation, to be checked: written as a draft).
  std::string Origin;
  std::vector<std::string> References;
  std::string Previous;
};

// The remark columns `dict extract` fills: where a text was first found, the forms that
// use it (one per line), and the text a changed one replaced. The catalog writes them as
// its own fields, not as remarks.
inline constexpr std::string_view kOriginColumns[] = {"ParentObject", "ClassObject", "ObjectName",
                                                      "PropertyName"};
inline constexpr std::string_view kReferenceColumn = "Reference";
inline constexpr std::string_view kPreviousColumn = "Previous";
// A reference "forms/Main.dfm:12" as the form's name and its line (0: none given).
std::pair<std::string, int> SplitReference(const std::string& Reference);
// One of the columns above or the Context column.
bool IsCatalogFieldColumn(std::string_view Name);

// The remark column that keeps a message context other tools gave (msgctxt); its text is
// written back as the context, and such entries never take the "#1", "#2" contexts.
inline constexpr std::string_view kContextColumn = "Context";
// A context the program makes ("#1", "#2", ...) to tell apart entries sharing a source.
bool IsNumberedContext(std::string_view Context);

struct TCatalog {
  std::string Language;  // the target language as the file names it; empty for a template
  std::vector<TCatalogMessage> Messages;
  int Fuzzy = 0;      // messages skipped because a translator marked them as unsure or drafts
  bool Ours = false;  // written by this program (its remark lines name its columns)
  // Written into the file's header: the project (UTF-8; empty: "dictionary") and the time
  // of the dictionary's last change (seconds since 1970; -1: unknown, see CatalogDate).
  std::string Project;
  long long Changed = -1;
};

// The dictionary's default column, or null when it has none.
const TLanguage* DefaultColumn(TItemSession& Dictionary);

// The first language column after the default one, or null: the target of a format
// table's save, which names no language.
const TLanguage* FirstTargetColumn(TItemSession& Dictionary);

// One message per entry with a default text; Target null gives a template (no targets).
TCatalog CatalogOf(TItemSession& Dictionary, const TLanguage* Target);

struct TCatalogResult {
  int Added = 0;      // messages no entry had, added as new entries
  int Updated = 0;    // entries whose target text was set or changed
  int Unchanged = 0;  // entries that already held the message's target text
  int Fuzzy = 0;      // the catalog's fuzzy messages, skipped when it was read
  int Left = 0;       // messages that match no entry, not added
};

// Fills the target column from the catalog, as "import --update" merges: a message is
// matched to the entry of its context and source (a context written back from the Context
// column, or "#2" for that one of several entries sharing its source, so duplicates keep
// their own translations), else (no context, or a numbered one) to the first entry whose
// default text is its source; an empty target never erases a text, and a message that
// matches no entry is added (its own context kept in the Context column, so messages of
// one source and different contexts stay apart; WithRemarks: its remarks too, as
// AddCatalogEntries takes them). Two messages of one context and source in the file fill one
// entry. Only the default, target and (for new entries) remark columns change; the new
// entries are added at once.
// AddUnmatched false: a message that matches no entry is counted in Left, not added (the
// dictionary holds the forms' texts, and the file's other messages are dead ones). A
// message that matches an entry clears the entry's Previous text (its translation has
// been checked).
TCatalogResult UpdateFromCatalog(TItemSession& Dictionary, const TCatalog& Catalog, const TLanguage& Target,
                                 bool WithRemarks = false, bool AddUnmatched = true);
// True when the dictionary was made from forms (it has extract's origin columns).
bool HoldsFormTexts(TItemSession& Dictionary);

// Checks every text of the catalog against the dictionary before anything changes: a
// character the code page cannot hold, malformed UTF-8 and a text longer than a dictionary
// word (ExchangeTable.h) raise EImportError naming the text and its column (Source and
// Target: the columns the texts go to), unless Lossy; then Replaced and Cut count the texts.
// A message with plural forms raises EImportError naming it unless FirstPlural.
void CheckCatalogTexts(const TCatalog& Catalog, const std::string& Source, const std::string& Target,
                       bool Lossy, bool FirstPlural, int& Replaced, int& Cut);

// Every message as a new entry (as the text import adds its blocks): the source in the
// default column (made, named SourceLanguage or "English", when there is none), the
// target in the column of the catalog's language (made when missing), the remarks in
// their remark columns (made when missing). Messages that would be empty are passed over.
void AddCatalogEntries(TItemSession& Dictionary, const TCatalog& Catalog, const std::string& SourceLanguage);

// The column a catalog's language names (column name or caption, or the language name
// of a code such as "de" or "de_DE"), else null.
TLanguage* ColumnForCatalogLanguage(TItemSession& Dictionary, const std::string& Language);
// Adds a column for the language: named after the code's language ("de" -> "German")
// or the language as given, captioned the same; returns it.
TLanguage& AddCatalogColumn(TItemSession& Dictionary, const std::string& Language);
// The language a code names ("de", "de_DE": "German"), else the text itself, in the code page.
std::string CatalogLanguageName(const std::string& Language);
// The code of a column's language for a file's header ("German" -> "de"), else its name.
std::string CatalogLanguageOf(const TLanguage& Column);

// "YYYY-MM-DD HH:MM+0000" of the time: SOURCE_DATE_EPOCH when it is set (reproducible
// builds), else the time given, else 1970-01-01 00:00 (never the time of the export).
std::string CatalogDate(long long Changed);
// gettext's Plural-Forms value for a language code ("ru", "pt_BR"), empty when unknown.
std::string CatalogPluralForms(const std::string& Language);

std::string ToCatalogText(std::string_view ansi);
std::string FromCatalogText(std::string_view utf8);
// A stable identifier from context and source ("m" and 16 hex digits).
std::string CatalogId(std::string_view Context, std::string_view Source);

// PO and XLIFF files of a dictionary, and the texts of form files for extraction.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/FormTexts.h"
#include "localiser/MessageCatalog.h"
#include "localiser/PoFormat.h"
#include "localiser/TranslatableClasses.h"
#include "localiser/TsFormat.h"
#include "localiser/XliffFormat.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/ObjectText.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using Strings = std::vector<std::string>;
using Row = std::map<std::string, std::string>;  // column name -> text

// Turns a dictionary into plain maps that can be compared with ==. Entries keep their order, while
// columns are found by name and not by position.
std::vector<Row> Rows(TItemSession& d) {
  std::vector<Row> rows;
  for (int e = 0; e < d.EntryCount(); ++e) {
    Row row;
    std::string text;
    for (int c = 0; c < d.GetLanguageCount(); ++c) {
      d.GetEntry(e)->GetTextAt(c, text);
      // Empty texts are left out, so a missing key stands for "nothing in this column". The tests
      // below use count("French") in this sense.
      if (!text.empty()) row[d.GetLanguages()->Language(c)->Name] = text;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Read(const std::string& file) {
  std::string bytes;
  // A file that cannot be read fails the test but does not end it; the caller goes on with
  // whatever was read.
  EXPECT_TRUE(rtl::ReadFileBytes(file, bytes)) << file;
  return bytes;
}

// Each test gets a fresh dictionary of three columns and five entries. Among them are a text that
// occurs twice, one with a line break, one without a translation and one whose two languages
// agree, so that exports and updates meet these cases without further setup.
class Catalogs : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    // The dictionary's texts are bytes of this code page: \xD6 and \xDF below must come out as
    // \xC3\x96 and \xC3\x9F in the UTF-8 files. Under another page the same bytes would be other
    // letters.
    ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
    // Messages are collected in place of being shown, so a test can require that there were none.
    SetDictionaryErrorBox([this](const std::string& m) { shown.push_back(m); });
    AddColumn(d, "English");
    AddColumn(d, "German");
    // The last argument makes this a remark column, which exports write as comments or notes and
    // not as a language.
    AddColumn(d, "Note", true);
    Add(d, {"Open",
            "\xD6"
            "ffnen",
            "the menu item"});
    Add(d, {"Open", "Aufmachen", "the door"});  // the same text, told apart by context
    // The dictionary breaks lines with CR LF while the PO files use \n, so both directions have to
    // convert.
    Add(d, {"Two\r\nlines", "Zwei\r\nZeilen", ""});
    // No German text, but a remark of two lines: the case for an empty target and for a comment
    // that goes on over a second line.
    Add(d, {"Close", "", "line one\r\nline two"});
    Add(d, {"Stra\xDF"
            "e",
            "Stra\xDF"
            "e",
            ""});
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed.
    SetDictionaryErrorBox(nullptr);
    rtl::ResetAnsiCodePage();
    rtl::ClearProgramOverrides();
  }
  fwtest::TempDir dir;
  TItemSession d;
  Strings shown;
};

// Gives both file formats one shape, so that a test can run the same steps over each of them.
struct Format {
  const char* name;
  const char* extension;
  void (*save)(TItemSession&, const std::string&, const TLanguage*);
  void (*load)(TItemSession&, const std::string&);
  TCatalog (*read)(const std::string&, std::string*);
};
const Format kFormats[] = {
    {"po", ".po", SavePoFormatFor, LoadPoFormat, ReadPoFile},
    {"xliff", ".xlf", SaveXliffFormatFor, LoadXliffFormat, ReadXliffFile},
};

TEST_F(Catalogs, ExportThenImportGivesTheSameDictionary) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const std::string file = dir.file(std::string("de") + f.extension);
    f.save(d, file, d.GetLanguages()->Language(1));
    // Starts without columns: names, order and the remark mark all have to come from the file,
    // although only German was asked for in the export.
    TItemSession back;
    f.load(back, file);
    // Compares the order of the entries as well, and with it the two "Open" entries that only
    // their contexts tell apart.
    EXPECT_EQ(Rows(back), Rows(d));
    ASSERT_EQ(back.GetLanguageCount(), 3);
    EXPECT_EQ(back.GetLanguages()->Language(0)->Name, "English");
    EXPECT_EQ(back.GetLanguages()->Language(1)->Name, "German");
    EXPECT_TRUE(back.GetLanguages()->Language(2)->IsRemark);
    EXPECT_EQ(fwtest::CheckInvariants(back), "");
  }
  // Neither saving nor loading may have reported an error in passing.
  EXPECT_EQ(shown, Strings{});
}

TEST_F(Catalogs, PoFileHoldsHeaderContextsCommentsAndLineBreaks) {
  const std::string file = dir.file("de.po");
  SavePoFormatFor(d, file, d.GetLanguages()->Language(1));
  const std::string po = Read(file);
  // The contexts "#1" and "#2" number the entries that share a text. A remark gets its column's
  // name in front of the first line only, and a text with line breaks starts with an empty string
  // and then takes one string per line.
  for (const char* part :
       {"\"Language: de\\n\"", "\"Content-Type: text/plain; charset=UTF-8\\n\"",
        "\"X-Generator: formwright-cli\\n\"",
        "# Note: the menu item\nmsgctxt \"#1\"\nmsgid \"Open\"\n"
        "msgstr \"\xC3\x96"
        "ffnen\"",
        "msgctxt \"#2\"\nmsgid \"Open\"\nmsgstr \"Aufmachen\"", "msgid \"\"\n\"Two\\n\"\n\"lines\"",
        "# Note: line one\n# line two\nmsgid \"Close\"\nmsgstr \"\"",
        "msgid \"Stra\xC3\x9F"
        "e\""})
    EXPECT_NE(po.find(part), std::string::npos) << part << "\n" << po;
  // Only the entries sharing a text have a context.
  std::size_t contexts = 0;
  // Each search starts one byte after the last hit; starting at the hit itself would find it again
  // without end.
  for (std::size_t at = po.find("msgctxt"); at != std::string::npos; at = po.find("msgctxt", at + 1))
    ++contexts;
  EXPECT_EQ(contexts, 2u);

  const std::string pot = dir.file("d.pot");
  // Saved without a language the file is a template: the same five messages, but no Language and
  // no targets, even where the dictionary has German texts. The header is not counted as a
  // message.
  SavePoFormat(d, pot);
  const TCatalog t = ReadPoFile(pot);
  EXPECT_EQ(t.Language, "");
  ASSERT_EQ(t.Messages.size(), 5u);
  for (const TCatalogMessage& m : t.Messages) EXPECT_EQ(m.Target, "") << m.Source;
}

TEST_F(Catalogs, UpdateFillsTheTargetSkipsFuzzyAndObsoleteAndKeepsDuplicatesApart) {
  // The two "Open" messages stand in the opposite order to the dictionary's, so matching by
  // position would swap their translations.
  const std::string file = dir.write("fr.po",
                                     "msgid \"\"\nmsgstr \"\"\n\"Language: fr_FR\\n\"\n"
                                     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "msgctxt \"#2\"\nmsgid \"Open\"\nmsgstr \"Ouvrir (porte)\"\n\n"
                                     "msgctxt \"#1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
                                     "msgid \"Two\\nlines\"\nmsgstr \"Deux\\nlignes\"\n\n"
                                     "#, fuzzy\nmsgid \"Close\"\nmsgstr \"Fermer\"\n\n"
                                     "msgid \"Stra\xC3\x9F"
                                     "e\"\nmsgstr \"\"\n\n"
                                     "msgid \"New text\"\nmsgstr \"Nouveau\"\n\n"
                                     "#~ msgid \"Gone\"\n#~ msgstr \"Parti\"\n");
  const TCatalog catalog = ReadPoFile(file);
  EXPECT_EQ(catalog.Fuzzy, 1);
  // The two "Open", the text of two lines, the one with an empty target and the new one. The fuzzy
  // message is only counted in Fuzzy, and the obsolete one appears in neither number.
  EXPECT_EQ(catalog.Messages.size(), 5u);
  // Looking up a language adds nothing: without a French column the result is null, and the column
  // has to be added explicitly.
  EXPECT_EQ(ColumnForCatalogLanguage(d, catalog.Language), nullptr);
  TLanguage& french = AddCatalogColumn(d, catalog.Language);
  // The column is named after the language; the region in "fr_FR" does not show.
  EXPECT_EQ(french.Name, "French");
  const TCatalogResult r = UpdateFromCatalog(d, catalog, french);
  EXPECT_EQ(r.Fuzzy, 1);
  EXPECT_EQ(r.Added, 1);
  // Both "Open" entries and "Two lines"; "New text" is counted in Added instead.
  EXPECT_EQ(r.Updated, 3);
  EXPECT_EQ(r.Unchanged, 1);  // the message without a translation
  const std::vector<Row> rows = Rows(d);
  // Five entries of the fixture plus the new one, which is appended at the end.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].at("French"), "Ouvrir");
  EXPECT_EQ(rows[1].at("French"), "Ouvrir (porte)");
  // The \n of the file has become the dictionary's CR LF.
  EXPECT_EQ(rows[2].at("French"), "Deux\r\nlignes");
  EXPECT_EQ(rows[3].count("French"), 0u);  // fuzzy: left alone
  EXPECT_EQ(rows[4].count("French"), 0u);
  // A new entry has its source and the updated column only; German and Note stay empty and are
  // therefore missing from the row.
  EXPECT_EQ(rows[5], (Row{{"English", "New text"}, {"French", "Nouveau"}}));
  EXPECT_EQ(fwtest::CheckInvariants(d), "");
}

TEST_F(Catalogs, XliffUnitsHaveStableIdsAndNeedsTranslationWhenEmpty) {
  const std::string a = dir.file("a.xlf");
  SaveXliffFormatFor(d, a, d.GetLanguages()->Language(1));
  const std::string x = Read(a);
  // Written again, the same bytes: the ids come from the texts.
  SaveXliffFormatFor(d, a, d.GetLanguages()->Language(1));
  EXPECT_EQ(x, Read(a));
  // The codes come from the column names: English gives "en" and German "de".
  EXPECT_NE(x.find("source-language=\"en\" target-language=\"de\""), std::string::npos) << x;
  // Blanks are kept by the unit (XLIFF 1.2 strict allows xml:space there, not on a note).
  EXPECT_NE(x.find("<trans-unit id=\"" + CatalogId("#2", "Open") + "\" xml:space=\"preserve\""),
            std::string::npos)
      << x;
  // Written for "Close", the one entry whose German text is empty.
  EXPECT_NE(x.find("<target state=\"needs-translation\" />"), std::string::npos) << x;
  EXPECT_NE(x.find("<note from=\"developer\">Note: the door</note>"), std::string::npos) << x;
  EXPECT_EQ(x.find("<note xml:space"), std::string::npos) << x;
  const TCatalog c = ReadXliffFile(a);
  ASSERT_EQ(c.Messages.size(), 5u);
  EXPECT_EQ(c.Messages[1].Context, "#2");
  EXPECT_EQ(c.Messages[1].Id, CatalogId("#2", "Open"));
  // Both messages have the source "Open", so the context has to be part of the id, or the two
  // units would share one.
  EXPECT_NE(c.Messages[0].Id, c.Messages[1].Id);
}

TEST_F(Catalogs, XliffWithDocumentTypeOrEntitiesIsRefusedAndChangesNothing) {
  // Entities that refer to other entities: lol3 is 8 times lol2 and that is 10 times "lol", so the
  // short source text would grow to 80 times three letters. The file is refused for its
  // declarations.
  const std::string laughs =
      dir.write("laughs.xlf",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff [\n<!ENTITY lol \"lol\">\n"
                "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
                "<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"de\">"
                "<body><trans-unit id=\"a\"><source>&lol3;</source></trans-unit></body>"
                "</file></xliff>\n");
  // No entity is declared or used here; a document type that merely names an outside file is
  // enough for the refusal.
  const std::string external =
      dir.write("external.xlf",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE xliff SYSTEM \"file:///etc/passwd\">\n"
                "<xliff version=\"1.2\"><file source-language=\"en\"><body>"
                "<trans-unit id=\"a\"><source>x</source></trans-unit></body></file></xliff>\n");
  // The declaration stands outside a document type, where XML does not allow one. The answer must
  // still be the message about declarations and not the one about invalid XML.
  const std::string inner = dir.write("inner.xlf",
                                      "<xliff version=\"1.2\"><file source-language=\"en\"><body>"
                                      "<trans-unit id=\"a\"><source>x</source></trans-unit></body></file>"
                                      "<!ENTITY x SYSTEM \"file:///etc/passwd\"></xliff>\n");
  for (const std::string& file : {laughs, external, inner}) {
    SCOPED_TRACE(file);
    EXPECT_THROW_MSG(ReadXliffFile(file), rtl::EReadError,
                     file + ": document type declarations and entities are not accepted");
    TItemSession back;
    // Reading the catalog throws, while loading into a dictionary keeps the same message in
    // StorageError and returns. A caller of the load functions has to ask for the error, as
    // nothing is raised.
    LoadXliffFormat(back, file);
    EXPECT_EQ(back.StorageError(), file + ": document type declarations and entities are not accepted");
    // No column may be left behind either, not just no entry.
    EXPECT_EQ(back.GetLanguageCount(), 0);
    EXPECT_EQ(back.EntryCount(), 0);
  }
}

TEST_F(Catalogs, DamagedXliffIsAnErrorNamingTheOffset) {
  struct Case {
    const char* bytes;
    const char* message;
  };
  // Broken off in the middle of a tag, empty, and good XML with the wrong root element. For the
  // first the expected message stops before the offset, whose value is left to the parser.
  for (const Case& c :
       {Case{"<xliff><file><body><trans-unit id=\"a\"><source>x</sou", ": not valid XML at offset "},
        Case{"", ": not valid XML at offset 0: No document element found"},
        Case{"<po><file/></po>", ": not an XLIFF file"}}) {
    const std::string file = dir.write("bad.xlf", c.bytes);
    try {
      ReadXliffFile(file);
      // Reached only if no error was raised, which is itself a failure.
      ADD_FAILURE() << c.bytes;
    } catch (const rtl::EReadError& e) {
      // rfind with position 0 looks at the start only, so this asks whether the message begins
      // with the expected text; what follows may vary.
      EXPECT_EQ(std::string(e.what()).rfind(file + c.message, 0), 0u) << e.what();
    }
  }
}

TEST_F(Catalogs, DamagedPoFileIsAnErrorNamingTheLine) {
  const std::string file = dir.write("bad.po", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"unterminated\n");
  TItemSession back;
  LoadPoFormat(back, file);
  EXPECT_EQ(back.StorageError(), file + ":4: end-of-line within string");
  // The complete first message is not taken either: a damaged file gives no entries at all.
  EXPECT_EQ(back.EntryCount(), 0);
  // Here it is the charset named in the header that decides, and the error says how to convert the
  // file.
  const std::string latin =
      dir.write("latin.po",
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                "msgid \"Stra\xDF"
                "e\"\nmsgstr \"\"\n");
  EXPECT_THROW_MSG(ReadPoFile(latin), rtl::EReadError,
                   latin +
                       ": the texts are in ISO-8859-1; only UTF-8 PO files are read (msgconv --to-code=UTF-8 "
                       "converts it)");
  // A missing file raises EFOpenError and not EReadError, so callers can tell it from a damaged
  // one.
  const std::string missing = dir.file("missing.po");
  EXPECT_THROW_MSG(ReadPoFile(missing), rtl::EFOpenError,
                   "Cannot open file \"" + missing + "\". No such file or directory");
}

// Our own PO reader must read every file exactly as gettext's library does, or leave it to
// the library: both readers over files as people and tools make them, well-formed and not.
FW_GCC12_BUG105329_BEGIN
TEST_F(Catalogs, OurPoReaderAgreesWithGettextsLibrary) {
  // Ends with a blank line, so that each text appended below starts a new message.
  const std::string head =
      "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  // CR LF and a charset with a parameter, no Language line.
  const std::string flowed = std::string("msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=UTF-8; ") +
                             "format=flowed\\n\"\r\n\r\nmsgid \"A\"\r\nmsgstr \"B\"\r\n";
  // The order counts: the loop below takes positions 0 to 6 and the last two, 13 and 14, as files
  // our own reader must manage, and 7 to 12 as files it must leave to the library. A new sample
  // has to go into the right group, and the limits there have to move with it.
  const std::vector<std::string> files = {
      head +
          "msgid \"Open\"\nmsgstr \"\xC3\x96"
          "ffnen\"\n",
      head +
          "# one\n#\n#  two spaces\n#. extracted\n#: a.dfm\n#, fuzzy, c-format\n#| msgid \"Old\"\n"
          "msgid \"Save\"\nmsgstr \"Sichern\"\n\n# kept\nmsgid \"Close\"\nmsgstr \"Schlie\xC3\x9F"
          "en\"\n",
      head +
          "msgctxt \"menu\"\nmsgid \"OK\"\nmsgstr \"Gut\"\n\nmsgctxt \"dialog\"\nmsgid \"OK\"\nmsgstr "
          "\"Okay\"\n",
      head +
          "msgid \"\"\n\"Two\\n\"\n\"lines \\\"quoted\\\" \\\\ \\t tab\"\nmsgstr "
          "\"\"\n\"Zwei\\n\"\n\"Zeilen\"\n",
      head + "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n",
      head + "msgid \"Live\"\nmsgstr \"Lebt\"\n\n#~ msgid \"Gone\"\n#~ msgstr \"Weg\"\n",
      flowed,
      head + "msgid \"Bell\\a and \\101\"\nmsgstr \"\\x41\"\n",  // escapes left to the library
      head + "msgid \"Twice\"\nmsgstr \"a\"\n\nmsgid \"Twice\"\nmsgstr \"b\"\n",
      head + "msgid \"a\"\nmsgstr \"b\"\nmsgid \"unterminated\n",
      head + "msgid \"no translation line\"\n\nmsgid \"next\"\nmsgstr \"\"\n",
      head + "domain \"other\"\nmsgid \"In a domain\"\nmsgstr \"Drin\"\n",
      head + "msgid \"Bad \xFF byte\"\nmsgstr \"\"\n",
      "",
      head,
  };
  // Puts a whole catalog into one string, so that a single comparison covers language, counts,
  // contexts, remarks, plural marks and ids, and a failure prints both sides in full.
  const auto describe = [](const TCatalog& c, const std::string& source) {
    std::string all =
        c.Language + "|" + source + "|" + std::to_string(c.Fuzzy) + "|" + (c.Ours ? "ours" : "") + "\n";
    for (const TCatalogMessage& m : c.Messages)
      all += m.Context + "|" + m.Source + "|" + m.Target + "|" + m.Remarks + "|" +
             (m.Plural ? "plural" : "") + "|" + m.Id + "\n";
    return all;
  };
  // An error becomes a string as well, so two readers that both fail agree only if their messages
  // are the same.
  const auto read = [&](auto reader, const std::string& file) {
    try {
      std::string source;
      const TCatalog c = reader(file, &source);
      return describe(c, source);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  int k = 0;
  for (const std::string& text : files) {
    const std::string file = dir.write("f" + std::to_string(k) + ".po", text);
    SCOPED_TRACE(text);
    // Both readers get the same path, since an error message may contain it and would otherwise
    // differ.
    EXPECT_EQ(read(ReadPoFile, file), read(ReadPoFileWithLibrary, file));
    // The common files are ours to read; the others go to the library.
    TCatalog quick;
    // A fresh catalog each round, so that nothing of the previous sample can be left in it.
    std::string header;
    const bool common = k < 7 || k >= 13;
    // Asks the quick reader directly. ReadPoFile alone would not show which of the two readers did
    // the work, because the results have to be equal anyway.
    EXPECT_EQ(ReadPoQuickly(text, quick, header), common) << k;
    ++k;
  }
  // And our own export of the fixture dictionary.
  const std::string ours = dir.file("ours.po");
  SavePoFormatFor(d, ours, d.GetLanguages()->Language(1));
  EXPECT_EQ(read(ReadPoFile, ours), read(ReadPoFileWithLibrary, ours));
  // describe() writes "ours" when the catalog's Ours flag is set. Two readers that both missed the
  // flag would still agree, so it is looked for separately.
  EXPECT_NE(read(ReadPoFile, ours).find("ours"), std::string::npos);
}
FW_GCC12_BUG105329_END

// Qt Linguist's files: our own written and read back the same; another tool's contexts tell
// messages apart, unfinished translations are drafts, vanished and obsolete ones are gone.
TEST_F(Catalogs, TsFilesKeepContextsAndSkipDraftsAndVanishedMessages) {
  const std::string ours = dir.file("de.ts");
  WriteTsFile(CatalogOf(d, d.GetLanguages()->Language(1)), ours, DefaultColumn(d));
  const std::string x = Read(ours);
  // The number that tells equal texts apart goes into the comment element and the remark into
  // translatorcomment. An empty German text is written as an unfinished translation.
  for (const char* part : {"<TS version=\"2.1\" language=\"de\" sourcelanguage=\"en\">",
                           "<comment>#2</comment>", "<translatorcomment>Note: the door</translatorcomment>",
                           "<source>Close</source>", "<translation type=\"unfinished\"></translation>"})
    EXPECT_NE(x.find(part), std::string::npos) << part << "\n" << x;
  TItemSession back;
  LoadTsFormat(back, ours);
  EXPECT_EQ(Rows(back), Rows(d));

  // Five messages in two contexts, with "OK" in both. The plain document type is accepted here,
  // unlike in XLIFF files.
  const std::string qt = dir.write(
      "qt.ts",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
      "<TS version=\"2.1\" language=\"fr_FR\">\n"
      "<context><name>MainWindow</name>\n"
      "<message><source>OK</source><translation>D'accord</translation></message>\n"
      "<message><source>Draft</source><translation type=\"unfinished\">Brouillon</translation></message>\n"
      "<message><source>Gone</source><translation type=\"vanished\">Parti</translation></message>\n"
      "</context>\n<context><name>Dialog</name>\n"
      "<message><source>OK</source><comment>button</comment><translation>Valider</translation></message>\n"
      "<message numerus=\"yes\"><source>%n file(s)</source><translation>"
      "<numerusform>%n fichier</numerusform><numerusform>%n fichiers</numerusform></translation></message>\n"
      "</context>\n</TS>\n");
  const TCatalog c = ReadTsFile(qt);
  EXPECT_EQ(c.Language, "fr_FR");
  // The draft is counted here and left out of the messages; the vanished one is left out without
  // being counted, so three of five remain.
  EXPECT_EQ(c.Fuzzy, 1);
  ASSERT_EQ(c.Messages.size(), 3u);
  EXPECT_EQ(c.Messages[0].Context, "MainWindow");
  // The context's name and the message's comment are joined with " / "; without a comment the name
  // stands alone, as in the message before.
  EXPECT_EQ(c.Messages[1].Context, "Dialog / button");
  EXPECT_EQ(c.Messages[1].Target, "Valider");
  EXPECT_TRUE(c.Messages[2].Plural);
  // Of several plural forms the first becomes the target, and Plural records that there were more.
  EXPECT_EQ(c.Messages[2].Target, "%n fichier");
  // A document type that declares an entity is refused, although a bare one is not.
  const std::string entity =
      dir.write("entity.ts", "<?xml version=\"1.0\"?>\n<!DOCTYPE TS [<!ENTITY a \"b\">]>\n<TS/>\n");
  EXPECT_THROW(ReadTsFile(entity), rtl::EReadError);
}

// ---- the texts of forms ----

TEST(FormTexts, DefaultTableIsWhatTheLocaliserRegisters) {
  // This test has no fixture, so it creates the global registry itself and has to release it at
  // the end.
  CreateClassRegistry();
  RegisterDefaultClasses();
  const std::vector<TTranslatableClassName>& names = DefaultTranslatableClassNames();
  // Compared before the maps are built, since a class listed twice would vanish in a map.
  ASSERT_EQ(static_cast<int>(names.size()), ClassRegistry->Count());
  std::map<std::string, Strings> registered, table;
  for (int i = 0; i < ClassRegistry->Count(); ++i) {
    const TRegObj* reg = ClassRegistry->Registration(i);
    Strings props;
    for (int p = 0; p < reg->PropNames->Count(); ++p) props.push_back(reg->PropNames->Strings(p));
    registered[reg->ClassRef->ClassName()] = props;
  }
  for (const TTranslatableClassName& c : names) table[c.ClassName] = c.PropNames;
  // Maps ignore the order of the classes, but the order of each class's properties still has to
  // match.
  EXPECT_EQ(table, registered);
  ReleaseClassRegistry();
}

// Mixes what is to be extracted with what must be passed over: an empty hint, an edit's Text, a
// list item that is a number and one that is empty, the caption of an action and that of a grid.
// The last label has characters given by number, and the 1055 among them is not in code page 1252.
const char* const kForm =
    "object frmMain: TfrmMain\r\n"
    "  Left = 10\r\n"
    "  Width = 300\r\n"
    "  Caption = 'Main window'\r\n"
    "  Hint = ''\r\n"
    "  object lblName: TLabel\r\n"
    "    Width = 40\r\n"
    "    Caption = 'Name:'\r\n"
    "    Hint = 'Your name'\r\n"
    "    Tag = 7\r\n"
    "  end\r\n"
    "  object edtName: TEdit\r\n"
    "    Width = 40\r\n"
    "    Text = 'typed text'\r\n"
    "    Hint = 'Type here'\r\n"
    "  end\r\n"
    "  object lstKinds: TListBox\r\n"
    "    Width = 40\r\n"
    "    Items.Strings = (\r\n"
    "      'First'\r\n"
    "      '42'\r\n"
    "      ''\r\n"
    "      'Second')\r\n"
    "  end\r\n"
    "  object memNotes: TMemo\r\n"
    "    Width = 40\r\n"
    "    Lines.Strings = (\r\n"
    "      'A note'#13#10'of two lines')\r\n"
    "  end\r\n"
    "  object pgcPages: TPageControl\r\n"
    "    Width = 40\r\n"
    "    object tabOne: TTabSheet\r\n"
    "      Caption = 'Page one'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object mnuMain: TMainMenu\r\n"
    "    Left = 8\r\n"
    "    object mniFile: TMenuItem\r\n"
    "      Caption = '&File'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object actOpen: TAction\r\n"
    "    Caption = 'Open action'\r\n"
    "  end\r\n"
    "  object dlgOpen: TOpenDialog\r\n"
    "    Filter = 'Text files|*.txt'\r\n"
    "    Title = 'Open a file'\r\n"
    "  end\r\n"
    "  object grdData: TStringGrid\r\n"
    "    Width = 40\r\n"
    "    Caption = 'not translated: only the hint is registered'\r\n"
    "  end\r\n"
    "  object lblWide: TLabel\r\n"
    "    Width = 40\r\n"
    "    Caption = 'Gr'#252#223'e '#1055\r\n"
    "  end\r\n"
    "end\r\n";

// One line per text: class, object, property, parent in brackets, then the text. Line and Unheld
// are not shown, so tests that need them look at the fields themselves.
std::vector<std::string> Described(const std::vector<TFormText>& texts) {
  std::vector<std::string> out;
  for (const TFormText& t : texts)
    out.push_back(t.ClassObject + " " + t.ObjectName + "." + t.PropertyName + " (" + t.ParentObject +
                  "): " + t.Text);
  return out;
}

TEST(FormTexts, RegisteredPropertiesOfEveryObjectListsItemByItem) {
  // The last expected text depends on this page: 252 and 223 become \xFC and \xDF, while 1055 has
  // no place in it and becomes "?".
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  const Strings expected = {
      "TfrmMain frmMain.Caption (frmMain): Main window",
      "TLabel lblName.Caption (frmMain): Name:",
      "TLabel lblName.Hint (frmMain): Your name",
      "TEdit edtName.Hint (frmMain): Type here",
      "TListBox lstKinds.Items (frmMain): First",
      "TListBox lstKinds.Items (frmMain): Second",
      "TMemo memNotes.Lines (frmMain): A note\r\nof two lines",
      "TTabSheet tabOne.Caption (frmMain): Page one",
      "TMenuItem mniFile.Caption (frmMain): &File",
      "TOpenDialog dlgOpen.Filter (frmMain): Text files|*.txt",
      "TOpenDialog dlgOpen.Title (frmMain): Open a file",
      // One text, split so that the escape \xDF ends before the "e".
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "TLabel lblWide.Caption (frmMain): Gr\xFC\xDF"
      "e ?",
  };
  TExtractRules rules;
  // Text form, bare stream and form file give the same texts.
  const std::string binary = streaming::ObjectTextToBinary(kForm);
  const std::string resource = streaming::TextToResource(kForm);
  // The extractor is not told which of the three forms it gets; it has to find out from the bytes.
  for (const std::string& bytes : {std::string(kForm), binary, resource})
    EXPECT_EQ(Described(ExtractFormTexts(bytes, rules)), expected);
  rtl::ResetAnsiCodePage();
}

// A UTF-8 form (the .lfm designer's): its texts come in the code page unchanged, from the
// text and from its binary alike; a text the page cannot hold keeps its UTF-8 as unheld.
TEST(FormTexts, Utf8FormsGiveTheirTextsInTheCodePage) {
  ASSERT_TRUE(rtl::SetAnsiCodePage(1251));
  const std::string form =
      "object frmMain: TForm\n  Caption = '\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82'\n"
      "  object lblWide: TLabel\n    Width = 40\n    Caption = #1046'\xD0\xB0'\n  end\nend\n";
  // Six letters of two UTF-8 bytes each become six single bytes of the page. In the label, #1046
  // gives \xC6 and the quoted letter \xE0, so numbered and quoted characters can be mixed in one
  // string.
  const Strings expected = {"TForm frmMain.Caption (frmMain): \xCF\xF0\xE8\xE2\xE5\xF2",
                            "TLabel lblWide.Caption (frmMain): \xC6\xE0"};
  TExtractRules rules;
  // The encoding has to be named when the binary is made and again when it is read.
  const std::string resource = streaming::TextToResource(form, streaming::TextEncoding::Utf8);
  for (const std::string& bytes : {form, resource})
    EXPECT_EQ(Described(ExtractFormTexts(bytes, rules, streaming::TextEncoding::Utf8)), expected);
  // Under a page that cannot hold it, the text comes as "?" with its UTF-8 kept beside it,
  // for the command to refuse (or take under --lossy).
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  for (const std::string& bytes : {form, resource}) {
    const std::vector<TFormText> texts = ExtractFormTexts(bytes, rules, streaming::TextEncoding::Utf8);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Unheld, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    // One "?" for each character and not for each byte: six for the twelve bytes kept in Unheld.
    EXPECT_EQ(texts[0].Text, "??????");
  }
  // A string that is no UTF-8 names the text form's line.
  EXPECT_THROW_MSG(
      ExtractFormTexts("object f: TForm\n  Caption = 'Gr\xFC'\nend\n", rules, streaming::TextEncoding::Utf8),
      rtl::EReadError, "Line 2: a string that is not valid UTF-8 (byte 252)");
  rtl::ResetAnsiCodePage();
}

TEST(FormTexts, ConfigurationAddsClassesAndTextsNotToTranslate) {
  fwtest::TempDir dir;
  const std::string ini = dir.write("lredit.ini",
                                    "[Not translate]\r\n1=second\r\n2=Type here\r\n"
                                    "[Translatable classes]\r\nTEdit=Text, Hint\r\nTListBox=Hint\r\n");
  TExtractRules rules;
  ReadExtractRules(ini, rules);
  // TControl still closes the list although TEdit, which has no row of its own among the defaults,
  // has been added.
  EXPECT_EQ(rules.Classes.back().ClassName, "TControl");
  std::vector<std::string> texts;
  for (const TFormText& t : ExtractFormTexts(kForm, rules))
    if (t.ObjectName == "edtName" || t.ObjectName == "lstKinds")
      texts.push_back(t.PropertyName + ": " + t.Text);
  // TEdit now gives its Text, while its hint "Type here" is on the list of texts not to translate.
  // TListBox=Hint replaces the default Items, so the list's items are gone, and this list has no
  // hint to offer.
  EXPECT_EQ(texts, (Strings{"Text: typed text"}));
  // Naming a configuration file that does not exist is an error; it does not quietly leave the
  // rules as they are.
  EXPECT_THROW(ReadExtractRules(dir.file("missing.ini"), rules), rtl::EFOpenError);
}

// What the registrations alone missed on real forms: a labelled edit's label, an edit's
// grey hint, the items of collections, the lists of derived list classes; and what they
// took that is no text (a menu separator).
TEST(FormTexts, LabelsHintsCollectionItemsAndDerivedListsAreTakenSeparatorsAreNot) {
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  const char* form =
      "object frmMain: TfrmMain\r\n"
      "  object edtName: TLabeledEdit\r\n"
      "    Width = 80\r\n"
      "    EditLabel.Caption = 'Name:'\r\n"
      "    TextHint = 'Your name'\r\n"
      "  end\r\n"
      "  object lvFiles: TListView\r\n"
      "    Width = 80\r\n"
      "    Columns = <\r\n"
      "      item\r\n"
      "        Caption = 'File'\r\n"
      "        Width = 120\r\n"
      "      end\r\n"
      "      item\r\n"
      "        Caption = 'Size'\r\n"
      "      end>\r\n"
      "  end\r\n"
      "  object sbMain: TStatusBar\r\n"
      "    Width = 80\r\n"
      "    Panels = <\r\n"
      "      item\r\n"
      "        Text = 'Ready'\r\n"
      "        Width = 50\r\n"
      "      end>\r\n"
      "  end\r\n"
      "  object clbParts: TCheckListBox\r\n"
      "    Items.Strings = (\r\n"
      "      'Wheel'\r\n"
      "      'Axle')\r\n"
      "  end\r\n"
      "  object mnuMain: TMainMenu\r\n"
      "    object mniOpen: TMenuItem\r\n"
      "      Caption = '&Open'\r\n"
      "    end\r\n"
      "    object mniLine: TMenuItem\r\n"
      "      Caption = '-'\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n";
  // The property of an item is listed under its collection, as in Columns.Caption, with the object
  // that owns the collection in front. The separator's "-" is missing.
  const Strings expected = {
      "TLabeledEdit edtName.EditLabel.Caption (frmMain): Name:",
      "TLabeledEdit edtName.TextHint (frmMain): Your name",
      "TListView lvFiles.Columns.Caption (frmMain): File",
      "TListView lvFiles.Columns.Caption (frmMain): Size",
      "TStatusBar sbMain.Panels.Text (frmMain): Ready",
      "TCheckListBox clbParts.Items (frmMain): Wheel",
      "TCheckListBox clbParts.Items (frmMain): Axle",
      "TMenuItem mniOpen.Caption (frmMain): &Open",
  };
  TExtractRules rules;
  for (const std::string& bytes : {std::string(form), streaming::ObjectTextToBinary(form)})
    EXPECT_EQ(Described(ExtractFormTexts(bytes, rules)), expected);
  // A text form says where each text is set (a collection's and a list's first line for
  // their items); a binary form has no lines.
  std::vector<int> lines;
  for (const TFormText& t : ExtractFormTexts(form, rules)) lines.push_back(t.Line);
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 9, 9, 20, 27, 27, 33}));
  for (const TFormText& t : ExtractFormTexts(streaming::ObjectTextToBinary(form), rules))
    EXPECT_EQ(t.Line, 0);

  // A configuration names a collection of its own and changes a known one.
  fwtest::TempDir dir;
  // Panels=Hint replaces the default Text for that collection and is not added to it; Steps is a
  // name the defaults do not have.
  const std::string ini =
      dir.write("lredit.ini", "[Translatable collections]\r\nPanels=Hint\r\nSteps=Title\r\n");
  // Separate rules, so that the configuration does not touch the defaults used above.
  TExtractRules configured;
  ReadExtractRules(ini, configured);
  const char* steps =
      "object frmMain: TfrmMain\r\n"
      "  object wizMain: TWizard\r\n"
      "    Width = 80\r\n"
      "    Steps = <\r\n"
      "      item\r\n"
      "        Title = 'Welcome'\r\n"
      "      end>\r\n"
      "    Panels = <\r\n"
      "      item\r\n"
      "        Text = 'not any more'\r\n"
      "        Hint = 'Panel hint'\r\n"
      "      end>\r\n"
      "  end\r\n"
      "end\r\n";
  // The configuration names no class, so the collections are recognised by their property name,
  // even on a TWizard.
  EXPECT_EQ(Described(ExtractFormTexts(steps, configured)),
            (Strings{"TWizard wizMain.Steps.Title (frmMain): Welcome",
                     "TWizard wizMain.Panels.Hint (frmMain): Panel hint"}));
  rtl::ResetAnsiCodePage();
}

TEST(FormTexts, DamagedFormsRaiseReadErrors) {
  const std::string binary = streaming::ObjectTextToBinary(kForm);
  // A binary cut in half, a text form without its "end", and a form file that breaks off after a
  // few bytes. The last one contains a zero, so its length is given.
  for (const std::string& bytes : {binary.substr(0, binary.size() / 2), std::string("object x: T\r\n"),
                                   std::string("\xFF\x0A\x00TX", 5)}) {
    EXPECT_THROW(ExtractFormTexts(bytes, TExtractRules{}), rtl::EReadError);
  }
}

}  // namespace

namespace {

// Every real form reads (a .lfm as UTF-8), and the independent binary of a text form gives the
// same texts.
TEST(FormTexts, CorpusFormsReadAndTheirBinariesGiveTheSameTexts) {
  const auto corpus = fwtest::corpusDir();
  // The corpus is optional: without it the test is skipped and does not fail.
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  int forms = 0, withBinary = 0;
  std::size_t texts = 0;
  const TExtractRules rules;
  for (const char* folder : {"forms", "forms-lfm"}) {
    if (!std::filesystem::is_directory(corpus / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / folder)) {
      if (!entry.is_regular_file()) continue;
      // Counted before reading, so a form that fails to read is still part of the total.
      ++forms;
      std::vector<TFormText> found;
      try {
        found = ExtractFormTexts(fwtest::readFile(entry.path()), rules,
                                 streaming::FormEncodingOf(entry.path().string()));
      } catch (const std::exception& e) {
        // Recorded as a failure, but the loop goes on, so that one run names every form that
        // cannot be read.
        ADD_FAILURE() << entry.path() << ": " << e.what();
        continue;
      }
      texts += found.size();
      const auto relative = std::filesystem::relative(entry.path(), corpus / folder);
      // The binaries lie in a parallel tree under the same relative path: forms/a/b.dfm belongs to
      // forms-binary/a/b.dfm.
      const auto binary = corpus / (std::string(folder) + "-binary") / relative;
      // Not every form needs a binary; those without one are only checked for being readable.
      if (!std::filesystem::exists(binary)) continue;
      ++withBinary;
      // The encoding is chosen from each file's own path, for the binary as for the text form.
      EXPECT_EQ(Described(ExtractFormTexts(fwtest::readFile(binary), rules,
                                           streaming::FormEncodingOf(binary.string()))),
                Described(found))
          << binary;
    }
  }
  // Empty folders would let the loops pass without checking anything; these totals require that
  // forms and binaries were really compared.
  EXPECT_GT(forms, 0);
  EXPECT_GT(withBinary, 0);
  EXPECT_GT(texts, static_cast<std::size_t>(forms));  // a form has a caption and more
}

}  // namespace

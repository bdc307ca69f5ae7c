/*
 * Saves dictionaries to memory streams and reads them back through the different readers,
 * comparing bytes, tables and error messages. A stored dictionary is a magic string, then the
 * column list, the entry table, one word list per column and the picture section. Damage is made
 * by editing the bytes of a good save, so the offsets in the tests depend on that layout. The
 * fixture points the executable folder at a temporary one and collects the errors that the writers
 * show instead of throwing.
 */
#include "localiser/DictionaryStream.h"

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "platform/controls/Backend.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/Streams.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using fwtest::Snapshot;
using fwtest::Words;
using Strings = std::vector<std::string>;

// Builds the short stored string: a kind byte 6, one length byte, then the characters, so Str("Y")
// is three bytes. One length byte reaches 255 at most; longer words are stored in another form,
// with kind byte 0x0C and a four-byte length.
std::string Str(const std::string& s) {
  return std::string(1, '\x06') + static_cast<char>(s.size()) + s;
}

const std::string kMagic = Str("LRstream");
// Lengths are passed explicitly because the literals contain zero bytes, at which a plain
// conversion would stop. The data block of 12 bytes is the length byte 7, the seven letters of
// TBitmap and a four-byte graphic size of 0. The last two zeros end the component's property list
// and its child list.
const std::string kPicture =
    std::string("TPF0\x06TImage\x00\x04Left\x02\x00\x03Top\x02\x00\x05Width\x02\x20", 33) +
    std::string("\x06Height\x02\x20\x0CPicture.Data\x0A\x0C\x00\x00\x00", 27) +
    std::string("\x07TBitmap\x00\x00\x00\x00\x00\x00", 14);

// The executable's folder is a temporary folder; errors shown to the user are recorded.
class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    exe = dir.file("exe");
    std::filesystem::create_directories(exe);
    rtl::OverrideExecutableFolder(exe);
    // The callback captures this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    SetDictionaryErrorBox([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    SetDictionaryErrorBox(nullptr);
    rtl::ClearProgramOverrides();
  }
  // English and German as in the documented example, with one entry Open / Offnen.
  static void Example(TItemSession& d) {
    auto en = fwtest::MakeLanguage("English");
    auto de = fwtest::MakeLanguage("German", "Deutsch");
    d.AddLanguage(en);
    d.AddLanguage(de);
    Add(d, {"Open", "Offnen"});
  }
  // A failed save does not throw; its message goes to shown. Tests that need to know the save
  // succeeded look there.
  static std::string Save(TItemSession& d, bool wide = false) {
    streaming::TMemoryStream s;
    wide ? d.SaveToStreamWide(s) : d.SaveToStream(s);
    return s.Bytes();
  }
  fwtest::TempDir dir;
  std::string exe;
  Strings shown;
};

// Three columns with a remark column in the middle, line breaks and repeats.
void Mixed(TItemSession& d) {
  AddColumn(d, "English");
  AddColumn(d, "Notes", true);
  AddColumn(d, "French");
  // Both values differ from a new column's 140 and false.
  d.GetLanguages()->Language(2)->Width = 300;
  d.GetLanguages()->Language(2)->UserFlag = true;
  Add(d, {"Open", "verb", "Ouvrir"});
  Add(d, {"Two\r\nlines", "", "Deux\r\nlignes"});
  Add(d, {"Open", "", "Ouvrir"});
  Add(d, {"", "only a note", ""});
  Add(d, {"Close", "", ""});
}

FW_GCC12_BUG105329_BEGIN
TEST_F(Storage, TheDocumentedExampleIsWrittenByteForByte) {
  TItemSession d;
  Example(d);
  // For each column the name, caption and tag come first. In the bytes after them, 03 8C 00 is a
  // 16-bit number, low byte first: 140, the default width, which does not fit the signed one-byte
  // form marked 02. The last zero closes the column list.
  const std::string columns = "\x01" + Str("English") + Str("English") + Str("-English:") +
                              std::string("\x02\x00\x09\x08\x03\x8C\x00\x08", 8) + Str("German") +
                              Str("Deutsch") + Str("-German:") +
                              std::string("\x02\x01\x09\x08\x03\x8C\x00\x08\x00", 9);
  // 01 opens the table and another 01 opens the entry. Then 02 00 twice gives position 0 in both
  // columns, and the two zeros close the entry and the table.
  const std::string entries = std::string("\x01\x01\x02\x00\x02\x00\x00\x00", 8);
  const std::string words =
      "\x01" + Str("Open") + std::string(1, '\0') + "\x01" + Str("Offnen") + std::string(1, '\0');
  const std::string pictures = "\x01" + Str("Y") + kPicture + Str("Y") + kPicture + std::string(1, '\0');
  EXPECT_EQ(Save(d), kMagic + columns + entries + words + pictures);
  EXPECT_TRUE(shown.empty());
}
FW_GCC12_BUG105329_END

TEST_F(Storage, AnEmptyDictionaryIsSixteenBytes) {
  TItemSession d;
  // The magic takes 2 + 8 = 10 bytes. The column list, entry table and picture section are each an
  // opening 01 and a closing 00, which makes 16. Without columns there are no word lists at all.
  const std::string bytes = Save(d);
  EXPECT_EQ(bytes, kMagic + std::string("\x01\x00\x01\x00\x01\x00", 6));
  TItemSession back;
  streaming::TMemoryStream s(bytes);
  back.LoadFromStreamFull(s);
  EXPECT_EQ(back.GetLanguageCount(), 0);
  EXPECT_EQ(back.EntryCount(), 0);
  EXPECT_EQ(s.Position(), 16);
}

TEST_F(Storage, FullReadingGivesBackTheSameTable) {
  TItemSession d;
  Mixed(d);
  // The eight extra bytes show that the reader stops by itself at the end of the dictionary, so
  // more data may follow in the same stream.
  const std::string bytes = Save(d) + "trailing";
  TItemSession back;
  streaming::TMemoryStream s(bytes);
  back.LoadFromStreamFull(s);
  EXPECT_EQ(Snapshot(back), Snapshot(d));
  EXPECT_EQ(CheckInvariants(back), "");
  EXPECT_EQ(s.Position(), static_cast<std::int64_t>(bytes.size() - 8));  // just after the dictionary
}

TEST_F(Storage, LoadFromStreamLeavesTheRemarkColumnsOut) {
  TItemSession d;
  Mixed(d);
  TItemSession back;
  streaming::TMemoryStream s(Save(d));
  back.LoadFromStream(s);
  ASSERT_EQ(back.GetLanguageCount(), 2);
  EXPECT_EQ(back.GetLanguages()->Language(1)->Name, "French");
  // French was column 2 in the file and is column 1 here: the columns that stay are renumbered,
  // and the entries' positions follow them.
  EXPECT_EQ(back.GetLanguages()->Language(1)->Index, 1);
  EXPECT_EQ(back.EntryCount(), 5);  // also the entry that had only a remark
  EXPECT_EQ(EntryTexts(back, *back.GetEntry(0)), (Strings{"Open", "Ouvrir"}));
  EXPECT_EQ(EntryTexts(back, *back.GetEntry(3)), (Strings{"", ""}));
  EXPECT_EQ(CheckInvariants(back), "");
}

FW_GCC12_BUG105329_BEGIN
TEST_F(Storage, LongWordsAndLineBreaks) {
  TItemSession d;
  AddColumn(d, "A");
  const std::string longWord(300, 'w');
  Add(d, {longWord});
  Add(d, {"A\r\n\r\nB"});
  Add(d, {"end\r\n"});
  const std::string bytes = Save(d);
  // 300 is 0x12C, written low byte first as 2C 01 00 00. The writer stores the whole word; the cut
  // to 254 characters happens on reading.
  EXPECT_NE(bytes.find("\x0C" + std::string("\x2C\x01\x00\x00", 4) + longWord), std::string::npos);
  // Each line break is stored as one byte B6, and the reader turns a run of them into a single
  // break. The literal is split because a B directly after \xB6 would be taken as another hex
  // digit.
  EXPECT_NE(bytes.find(Str("A\xB6\xB6"
                           "B")),
            std::string::npos);
  TItemSession back;
  streaming::TMemoryStream s(bytes);
  back.LoadFromStreamFull(s);
  EXPECT_EQ(Words(back, 0), (Strings{"A\r\nB", "end\r\n", std::string(254, 'w')}));
}
FW_GCC12_BUG105329_END

// Storage joins a run of line breaks into one and keeps 254 characters, which can change
// the order of words; the writer stores each list in the order its words read back in, so
// the file always loads. (Found by fuzzing the text import: the saved dictionary was
// refused by every reader as out of order.)
TEST_F(Storage, WordsThatChangeOnTheWayAreStoredInTheOrderTheyReadBack) {
  TItemSession d;
  d.ImportText(fwtest::fixture("localiser/line-break-runs.txt"));
  // After the common "a\r\n" the first word goes on with \r, which sorts before b. With the run
  // joined it reads "a\r\nc" and sorts after "a\r\nb", so the two words change places in the
  // stored list.
  ASSERT_EQ(Words(d, 0), (Strings{"a\r\n\r\nc", "a\r\nb"}));
  TItemSession back;
  streaming::TMemoryStream s(Save(d));
  back.LoadFromStreamFull(s);
  EXPECT_EQ(Words(back, 0), (Strings{"a\r\nb", "a\r\nc"}));
  ASSERT_EQ(back.EntryCount(), 2);
  // Entry 0 still has its own word although that word is now in row 1: the stored positions were
  // changed along with the word order, and the order of the entries was not.
  EXPECT_EQ(EntryTexts(back, *back.GetEntry(0)), Strings{"a\r\nc"});
  EXPECT_EQ(EntryTexts(back, *back.GetEntry(1)), Strings{"a\r\nb"});
  EXPECT_EQ(CheckInvariants(back), "");

  TItemSession found;
  found.ImportText(fwtest::fixture("localiser/import-found-by-fuzzing.txt"));
  TItemSession again;
  streaming::TMemoryStream f(Save(found));
  again.LoadFromStreamFull(f);
  EXPECT_EQ(again.EntryCount(), found.EntryCount());
  EXPECT_EQ(CheckInvariants(again), "");
}

FW_GCC12_BUG105329_BEGIN
TEST_F(Storage, SelectiveReadersKeepTheChosenColumnsOfMany) {
  TItemSession d;
  Strings row;
  for (int c = 0; c < 12; ++c) {
    AddColumn(d, "C" + std::to_string(c));
    row.push_back("w" + std::to_string(c));
  }
  std::vector<std::vector<std::string>> rows = {row};
  d.AddEntries(rows);
  const std::string bytes = Save(d);
  auto names = [](TItemSession& x) {
    Strings out;
    for (int c = 0; c < x.GetLanguageCount(); ++c) out.push_back(x.GetLanguages()->Language(c)->Name);
    return out;
  };
  // The count says how many of the positions are used. These are sorted and then matched by one
  // cursor as the columns go by, so a value that never matches blocks all after it: -1 keeps 5
  // from being reached, and the second 3 does the same. With count 2, {11, 3, 10} becomes 3, 11
  // and the 10 is ignored. A position past the last column, such as 40, is no error.
  struct {
    std::vector<int> positions;
    int count;
    Strings kept;
  } byIndex[] = {
      {{11, 3, 10}, 3, {"C3", "C10", "C11"}},
      {{11, 3, 10}, 2, {"C3", "C11"}},  // only the first two are sorted
      {{3, 3, 5}, 3, {"C3"}},           // a repeat stops later matches
      {{-1, 5}, 2, {}},
      {{4, 40}, 2, {"C4"}},
      {{}, 0, {}},
  };
  for (const auto& c : byIndex) {
    TItemSession x;
    streaming::TMemoryStream s(bytes);
    x.LoadFromStreamByIndexes(s, c.count, c.positions);
    EXPECT_EQ(names(x), c.kept);
    // Column Cn holds the word wn, so comparing the digits shows that each kept column came with
    // its own words and not with a neighbour's.
    for (int k = 0; k < x.GetLanguageCount(); ++k)
      EXPECT_EQ(EntryTexts(x, *x.GetEntry(0))[static_cast<std::size_t>(k)],
                "w" + x.GetLanguages()->Language(k)->Name.substr(1));
    EXPECT_EQ(CheckInvariants(x), "");
  }
  TItemSession x;
  streaming::TMemoryStream s(bytes);
  // c5 fails on its letter case and C7 is the fourth name, beyond the count of 3. The columns come
  // out in stream order, C2 before C11, not in the order asked for.
  x.LoadFromStreamByNames(s, 3, {"C11", "C2", "c5", "C7"});  // exact names, the first three only
  EXPECT_EQ(names(x), (Strings{"C2", "C11"}));
  EXPECT_EQ(EntryTexts(x, *x.GetEntry(0)), (Strings{"w2", "w11"}));
  EXPECT_EQ(CheckInvariants(x), "");
  streaming::TMemoryStream again(bytes);
  // A count larger than the list is refused, and the message carries the count itself: 2 for one
  // name, and below 3 for two indexes.
  EXPECT_THROW_MSG(x.LoadFromStreamByNames(again, 2, {"C1"}), rtl::EListError,
                   "List index out of bounds (2)");
  EXPECT_THROW_MSG(x.LoadFromStreamByIndexes(again, 3, {1, 2}), rtl::EListError,
                   "List index out of bounds (3)");
}
FW_GCC12_BUG105329_END

TEST_F(Storage, WideFormIsWrittenButRefusedAtItsMagic) {
  TItemSession d;
  Example(d);
  Add(d, {"Line\r\nbreak \xE9", "x"});
  const std::string wide = Save(d, true);
  // Kind byte 0x12 is followed by a four-byte count of characters, not bytes: 8 characters make 5
  // + 16 = 21 bytes.
  EXPECT_EQ(wide.substr(0, 21), std::string("\x12\x08\x00\x00\x00L\0R\0s\0t\0r\0e\0a\0m\0", 21));
  const std::u16string word = u"Line\r\nbreak \u00E9";
  const std::string utf16(reinterpret_cast<const char*>(word.data()), word.size() * 2);
  // The word has 13 characters, hence 0D. Its line break is kept as \r\n, unlike the B6 of the
  // 8-bit form, and the byte E9 is widened to U+00E9.
  EXPECT_NE(wide.find(std::string("\x12\x0D\x00\x00\x00", 5) + utf16), std::string::npos);
  TItemSession back;
  streaming::TMemoryStream s(wide);
  EXPECT_THROW_MSG(back.LoadFromStream(s), rtl::EReadError,
                   "Stream read error at byte 0: expected an 8-bit string, found WString");
  EXPECT_EQ(back.GetLanguageCount(), 0);
}

TEST_F(Storage, DamagedStreamsNeverLeaveABrokenTable) {
  TItemSession d;
  Example(d);
  Add(d, {"Close", "Schliessen"});
  const std::string good = Save(d);
  // The entry table starts after the magic and the column list.
  const std::size_t table = good.find(std::string("\x01\x01\x02", 3), kMagic.size() + 1);
  ASSERT_NE(table, std::string::npos);
  struct {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"wrong magic", Str("LRStream") + good.substr(kMagic.size()), "Format  is not a dictinary format"},
      {"two entries on one word",
       good.substr(0, table) + std::string("\x01\x01\x02\x00\x02\x00\x00\x01\x02\x00\x02\x01\x00\x00", 14) +
           good.substr(table + 14),
       "Word 0 of column 0 belongs to two entries"},
      {"position past the words",
       good.substr(0, table) + std::string("\x01\x01\x02\x05\x02\x00\x00\x01\x02\x00\x02\x01\x00\x00", 14) +
           good.substr(table + 14),
       "List index out of bounds (5)"},
      {"truncated", good.substr(0, table + 5),
       "Stream read error at byte " + std::to_string(table + 5) + ": unexpected end of stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TItemSession x;
    streaming::TMemoryStream s(c.bytes);
    // The cases raise different exception types, so the text is compared by hand. ADD_FAILURE does
    // not leave the block, and the checks on the table below still run.
    try {
      x.LoadFromStream(s);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // An entry table that fails part way leaves no entries behind. The columns were complete by
    // then and remain, except with the wrong magic, where reading stops before them.
    EXPECT_EQ(x.EntryCount(), 0);
    EXPECT_EQ(CheckInvariants(x), "");
    if (c.what != std::string("wrong magic")) {
      EXPECT_EQ(x.GetLanguageCount(), 2);  // the columns stay
    }
  }
  // Two columns of one name, letter case aside.
  std::string twins = good;
  // The first match is the column's name, since the caption is Deutsch and the tag starts with a
  // dash. The new name is a letter longer, but Str writes its length byte too, so the stream stays
  // readable up to the name check.
  twins.replace(twins.find(Str("German")), Str("German").size(), Str("ENGLISH"));
  TItemSession t;
  streaming::TMemoryStream ts(twins);
  EXPECT_THROW_MSG(t.LoadFromStream(ts), rtl::EReadError, "Column name ENGLISH repeats another");
  EXPECT_EQ(t.GetLanguageCount(), 1);
  EXPECT_EQ(CheckInvariants(t), "");
  // Words out of order: swap the stored order of English's two words.
  std::string unsorted = good;
  const std::size_t close = unsorted.find(Str("Close")), open = unsorted.find(Str("Open"));
  ASSERT_LT(close, open);
  // The two words lie next to each other, so one replacement of the same total length swaps them.
  // The entry table is untouched: the entry that named row 1 for Open now names Close. The lookup
  // below therefore compares the English column alone.
  unsorted.replace(close, Str("Close").size() + Str("Open").size(), Str("Open") + Str("Close"));
  // Another writer's order: the readers put the words in order with their entries, and every
  // lookup finds them; the check of our own writer's output refuses it.
  TItemSession x;
  streaming::TMemoryStream s(unsorted);
  x.LoadFromStream(s);
  EXPECT_EQ(CheckInvariants(x), "");
  EXPECT_EQ(Words(x, 0), (std::vector<std::string>{"Close", "Open"}));
  for (const char* word : {"Open", "Close"}) {
    TLanguageItem* entry = x.FindEntry(word, *x.GetLanguages()->Language(0));
    ASSERT_NE(entry, nullptr) << word;
    EXPECT_EQ(EntryTexts(x, *entry)[0], word);
  }
  TItemSession y;
  streaming::TMemoryStream ys(unsorted);
  // Row 1 is the first word that sorts before the one in front of it.
  EXPECT_THROW_MSG(y.LoadFromStreamChecked(ys), rtl::EReadError, "Words of column 0 are out of order at 1");
  EXPECT_EQ(CheckInvariants(y), "");
}

// Damage in the pictures section: the plain readers never read the section; the full reader
// passes the damage over, keeping the dictionary and the pictures read before it; the check of
// our own writer's output refuses it, says what is wrong, and takes no picture of it.
TEST_F(Storage, ADamagedPictureSectionFailsOnlyTheCheck) {
  TItemSession d;
  Example(d);
  const std::string whole = Save(d);
  // Matches the opening 01 of the section together with the first flag, Str("Y"). Later flags
  // follow a zero byte, so the last match is the start of the section.
  const std::size_t pictures = whole.rfind(std::string("\x01\x06\x01Y", 4));
  ASSERT_NE(pictures, std::string::npos);
  std::string badFlag = whole;
  // Offset 3 is the letter itself, after the opening 01, the kind byte and the length byte. The
  // error names pictures + 1, where the flag string begins.
  badFlag[pictures + 3] = 'X';
  std::string badGraphic = whole;
  const std::size_t graphic = whole.find("\x07TBitmap", pictures);
  ASSERT_NE(graphic, std::string::npos);
  badGraphic[graphic + 1] = 'Q';  // "QBitmap"
  std::string picture = whole;
  const std::size_t width = whole.find("\x05Width\x02\x20", pictures);
  ASSERT_NE(width, std::string::npos);
  // The property name takes 6 bytes with its length and the kind byte 02 is the seventh, so offset
  // 7 is the value. 16 differs from the default 32, which shows whether the first record was
  // taken.
  picture[width + 7] = '\x10';  // a width of 16 in the first record, then a failure later
  picture.resize(picture.size() - 10);
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
    int firstWidth;  // of column 0's picture after the full reader
  } cases[] = {
      {"cut inside the last record", whole.substr(0, whole.size() - 10),
       "Picture of column 1: Stream read error at byte " + std::to_string(whole.size() - 20) +
           ": length 12 runs past the end of the stream",
       32},
      {"a flag that is neither Y nor N", badFlag,
       "Stream read error at byte " + std::to_string(pictures + 1) +
           ": the picture flag of column 0 is \"X\", not Y or N",
       32},
      {"an unknown graphic class", badGraphic, "Picture of column 0: Graphic class QBitmap not found", 32},
      {"a good record before a cut", picture,
       "Picture of column 1: Stream read error at byte " + std::to_string(whole.size() - 20) +
           ": length 12 runs past the end of the stream",
       16},
      {"the stream ends after the word lists", whole.substr(0, pictures),
       "Stream read error at byte " + std::to_string(pictures) + ": unexpected end of stream", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TItemSession checked;
    streaming::TMemoryStream s(c.bytes);
    EXPECT_THROW_MSG(checked.LoadFromStreamChecked(s), rtl::EReadError, c.message);
    // The checking reader gives up the whole load: no entries remain, and column 0 keeps its
    // default width of 32 even in the case where its own record was good.
    EXPECT_EQ(checked.EntryCount(), 0);
    ASSERT_EQ(checked.GetLanguageCount(), 2);
    EXPECT_EQ(checked.GetLanguages()->Language(0)->GetImage()->Width, 32);

    TItemSession plain;
    streaming::TMemoryStream ps(c.bytes);
    // This reader stops after the word lists, so it loads even the stream that has no picture
    // section.
    plain.LoadFromStream(ps);
    EXPECT_EQ(plain.EntryCount(), d.EntryCount());
    EXPECT_EQ(CheckInvariants(plain), "");

    TItemSession full;
    streaming::TMemoryStream fs(c.bytes);
    if (std::string(c.what) == "the stream ends after the word lists") {
      // The section must begin: a stream without it is refused.
      EXPECT_THROW(full.LoadFromStreamFull(fs), rtl::EReadError);
      continue;
    }
    full.LoadFromStreamFull(fs);
    EXPECT_EQ(full.EntryCount(), d.EntryCount());
    EXPECT_EQ(CheckInvariants(full), "");
    EXPECT_EQ(full.GetLanguages()->Language(0)->GetImage()->Width, c.firstWidth);
  }
}

TEST_F(Storage, PicturesTravelWithTheFullReaderOnly) {
  TItemSession d;
  Example(d);
  TLanguage* de = d.GetLanguages()->Language(1);
  EXPECT_EQ(de->GetImage()->Width, 32);
  EXPECT_EQ(de->GetImage()->Height, 32);
  EXPECT_FALSE(de->GetImage()->Transparent);
  EXPECT_EQ(de->GetImage()->GraphicClass(), "TBitmap");
  EXPECT_TRUE(de->GetImage()->GraphicBytes().empty());

  TLanguagePicture flag;
  flag.LoadBitmap(fwtest::TinyBitmap());
  // Sizes other than the default, so the 32 by 32 found afterwards shows that SetImage replaces
  // the size as well as the graphic.
  de->GetImage()->Width = 50;
  de->GetImage()->Height = 40;
  de->SetImage(&flag);
  EXPECT_EQ(de->GetImage()->Width, 32);
  EXPECT_EQ(de->GetImage()->Height, 32);
  de->SetImage(de->GetImage());  // its own holder: nothing
  EXPECT_EQ(de->GetImage()->GraphicBytes(), fwtest::TinyBitmap());

  const std::string bytes = Save(d);
  // 0x3A is 58, the byte count of the small bitmap, stored in four bytes after the class name. For
  // an empty graphic the same field is 0.
  EXPECT_NE(bytes.find(std::string("\x07TBitmap\x3A\0\0\0", 12) + fwtest::TinyBitmap()), std::string::npos);
  TItemSession full;
  streaming::TMemoryStream s(bytes);
  full.LoadFromStreamFull(s);
  EXPECT_EQ(full.GetLanguages()->Language(1)->GetImage()->GraphicBytes(), fwtest::TinyBitmap());
  EXPECT_TRUE(full.GetLanguages()->Language(0)->GetImage()->GraphicBytes().empty());
  // Saving what was read gives the same bytes, so the full reader lost nothing that the writer
  // stores.
  EXPECT_EQ(Save(full), bytes);
  TLanguage copy;
  copy.Assign(*full.GetLanguages()->Language(1));
  EXPECT_EQ(copy.GetImage()->GraphicBytes(), fwtest::TinyBitmap());
  TItemSession plain;
  streaming::TMemoryStream again(bytes);
  plain.LoadFromStream(again);
  EXPECT_TRUE(plain.GetLanguages()->Language(1)->GetImage()->GraphicBytes().empty());
}

// A stream that refuses to take more than a few bytes.
class FullDisk : public streaming::TMemoryStream {
 public:
  // A write that would pass 20 bytes in total is refused as a whole and returns 0 without
  // throwing, so the writer has to notice the short count itself. The 10 bytes of the magic still
  // fit.
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (Size() + count > 20) return 0;
    return TMemoryStream::Write(buffer, count);
  }
};

TEST_F(Storage, AWriterShowsItsErrorAndSaysSo) {
  TItemSession d;
  Mixed(d);
  FullDisk s;
  // The call returns normally. The failure is seen through the message box and StorageError, which
  // hold the same text.
  d.SaveToStream(s);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(d.StorageError(), shown[0]);
  EXPECT_FALSE(shown[0].empty());
  streaming::TMemoryStream fine;
  // A later save that succeeds clears StorageError, so the value always speaks of the latest save.
  d.SaveToStream(fine);
  EXPECT_EQ(d.StorageError(), "");
}

}  // namespace

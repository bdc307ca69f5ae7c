// Writes seed inputs for the fuzz targets with the program's own writers, so every
// target starts from well-formed files of its kind.
// Usage: fuzz_seeds <corpus-folder>  (one subfolder per target)

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"

namespace fs = std::filesystem;

namespace {

fs::path outDir;

void put(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(outDir / target);
  std::ofstream(outDir / target / ("gen-" + name), std::ios::binary) << bytes;
}

// A settings file as the main window writes it, plus hand-edited oddities.
void iniSeeds() {
  const fs::path tmp = outDir / "ini-work.cfg";
  fs::remove(tmp);
  {
    rtl::TIniFile ini(tmp.string());
    const char* rules[][2] = {{"Flat", "FLAT ="}, {"Charset", "CHARSET ="}, {"Hot", "HOTTRACK ="}};
    for (int n = 0; n < 3; ++n) {
      const std::string key = std::to_string(n);
      ini.WriteString("Options", key, std::string(rules[n][0]) + "|" + rules[n][1]);
      ini.WriteBool("Checked", key, n != 1);
      ini.WriteBool("IncludeSubString", key, true);
      ini.WriteBool("Action", key, n != 1);
    }
    ini.WriteString("CHARSET =", "0", "RUSSIAN_CHARSET");
    ini.WriteString("Directory", "Dir", "/home/user/forms");
    ini.WriteInteger("Language", "CurrentLang", 1);
  }
  std::string bytes;
  if (rtl::ReadFileBytes(tmp.string(), bytes)) put("ini", "settings.cfg", bytes);
  fs::remove(tmp);
  put("ini", "odd.cfg",
      "; comment\n[Options]\n0=\n  1  =  padded |X\nno equals\n[Checked]\n0=0x1\n1=$ff\n[Action]\n0=-1\n");
}

// Each case of the text form fixture as a text form, its stream and its form file.
void formSeeds() {
  std::ifstream in(fs::path(FORMWRIGHT_SOURCE_DIR) / "tests/fixtures/streaming/text_cases.txt",
                   std::ios::binary);
  std::string line, text;
  bool inText = false;
  int n = 0;
  auto flush = [&] {
    if (text.empty()) return;
    const std::string name = "case" + std::to_string(n++);
    put("form_text", name + ".txt", text);
    try {
      put("form_binary", name + ".bin", streaming::ObjectTextToBinary(text));
      put("resource", name + ".dfm", streaming::TextToResource(text));
    } catch (const std::exception&) {
      // a case the parser refuses on purpose: still a good text seed
    }
    text.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("=== ", 0) == 0) {
      inText = true;
    } else if (line == "---") {
      flush();
      inText = false;
    } else if (inText) {
      text += line + "\r\n";
    }
  }
}

// A dictionary as the program keeps one: two languages and a remark column, words with a
// line break and an apostrophe, an entry without a German text; stored as a stream for the
// four readers (with the reader's arguments in front where it takes some) and exported as
// text for the import.
void dictionarySeeds() {
  rtl::OverrideProgramArguments({});
  TItemSession d;
  const char* columns[][3] = {{"English", "English", "-English:"},
                              {"German", "Deutsch", "-German:"},
                              {"Remark", "Remark", "-Remark:"}};
  for (int c = 0; c < 3; ++c) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = columns[c][0];
    lang->Caption = columns[c][1];
    lang->Tag = columns[c][2];
    lang->Numbered = c < 2;
    lang->IsRemark = c == 2;
    d.AddLanguage(lang);
  }
  const char* entries[][3] = {{"Open", "Offnen", ""},
                              {"Line\r\nbreak", "Zeilen\r\numbruch", "two lines"},
                              {"Don't", "", "apostrophe"},
                              {"Save", "Speichern", ""}};
  for (const auto& e : entries) {
    rtl::TStringList texts;
    for (const char* t : e) texts.Add(t);
    d.AddEntry(texts);
  }
  streaming::TMemoryStream s;
  d.SaveToStream(s);
  const std::string stream = s.Bytes();
  put("dict_load", "dict.lgf", stream);
  put("dict_full", "dict.lgf", stream);
  put("dict_indexes", "dict-2-0.lgf", std::string("\x02\x02\x00", 3) + stream);
  put("dict_names", "dict-german.lgf", "\x01\x06German" + stream);
  const fs::path tmp = outDir / "dict-export.txt";
  d.ExportText(tmp.string());
  std::string text;
  if (rtl::ReadFileBytes(tmp.string(), text)) put("import_text", "export.txt", text);
  fs::remove(tmp);
  fs::remove(BackupName(tmp.string()));
}

// The parts of an archive in the form workbook_fuzz packs: "@@ name" lines, each followed
// by the part's bytes.
std::string partList(const std::string& path) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) return {};
  std::string out;
  const zip_int64_t n = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (!name || !file) continue;
    out += (i == 0 ? "@@ " : "\n@@ ") + std::string(name) + "\n";
    char buffer[4096];
    for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
    zip_fclose(file);
  }
  zip_discard(zip);
  return out;
}

// A dictionary sheet as the spreadsheet export leaves it: a formatted header row, then
// one row per entry with holes where an entry has no text.
void workbookSeeds() {
  auto book = automation::NewWorkbook();
  automation::Sheet& sheet = *book->sheets.front();
  const char* rows[][3] = {{"English", "German", "Remark"},
                           {"Open",
                            "\xc3\x96"
                            "ffnen",
                            ""},
                           {"Line\r\nbreak", "", "note, with \"quotes\""},
                           {"", "Nur deutsch", ""}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (*rows[r][c]) sheet.SetValue(r + 1, c + 1, std::string(rows[r][c]));
  sheet.SetValue(5, 2, 42.5);
  sheet.SetValue(6, 1, true);
  automation::CellFont header;
  header.bold = header.italic = header.underline = true;
  header.color = 8388608;
  for (int c = 1; c <= 3; ++c) sheet.SetFont(1, c, header);
  sheet.AutoFitColumns(1, 3);
  for (const char* name : {"dict.xlsx", "dict.csv"}) {
    const fs::path tmp = outDir / name;
    automation::WriteWorkbook(*book, tmp.string());
    std::string bytes;
    if (rtl::ReadFileBytes(tmp.string(), bytes)) put("workbook", name, bytes);
    if (!automation::IsCsvName(name)) put("workbook", "dict.parts", partList(tmp.string()));
    fs::remove(tmp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus-folder>\n");
    return 2;
  }
  outDir = argv[1];
  fs::create_directories(outDir);
  iniSeeds();
  workbookSeeds();
  formSeeds();
  dictionarySeeds();
  return 0;
}

/*
 * Supplies the benchmarks with forms as pairs of binary and text, plus the byte totals of each.
 * LoadBenchForms collects binaries from the corpus folders and, when it finds none, converts fifty
 * small generated forms instead; LoadLargeForm does the same with one big generated form. In both,
 * the codec under test makes the texts from the binaries, so texts[i] belongs to binaries[i].
 */
#include "BenchForms.h"

#include <cstdlib>
#include <filesystem>

#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace fs = std::filesystem;

namespace {

// A form of the usual mix: components with integer, identifier, set and string properties,
// a glyph of binary data, a list and a collection.
std::string generatedForm(int n) {
  std::string t = "object Form" + std::to_string(n) + ": TForm" + std::to_string(n) + "\r\n";
  t += "  Left = 192\r\n  Top = 107\r\n  Caption = 'Generated form'\r\n  Font.Name = 'MS Sans Serif'\r\n";
  t += "  Font.Style = [fsBold, fsItalic]\r\n  Scale = 1.000000000000000000\r\n";
  for (int i = 0; i < 40; ++i) {
    std::string idx = std::to_string(i);
    // Left runs from 8 to 125 and fits a signed byte, while Top runs from 1000 to 2560 and needs
    // two, so integers of both sizes occur.
    t += "  object Button" + idx + ": TBitBtn\r\n    Left = " + std::to_string(8 + i * 3) +
         "\r\n    Top = " + std::to_string(1000 + i * 40) +
         "\r\n    Width = 75\r\n    Height = 25\r\n    Caption = 'Button " + idx +
         "'#13#10'second line'\r\n    TabOrder = " + idx + "\r\n    OnClick = Button" + idx + "Click\r\n";
    t += "    Anchors = [akLeft, akTop, akRight]\r\n    Glyph.Data = {\r\n";
    for (int line = 0; line < 4; ++line)
      t += "      424D7600000000000000760000002800000010000000100000000100040000000000\r\n";
    // The closing brace belongs on the last hex line, so it goes in before that line's CR LF.
    t.replace(t.size() - 2, 2, "}\r\n");
    t += "    Items.Strings = (\r\n      'first'\r\n      'second')\r\n";
    t += "    Columns = <\r\n      item\r\n        Width = 40\r\n      end\r\n      item\r\n        Width = "
         "60\r\n      end>\r\n";
    t += "  end\r\n";
  }
  return t + "end\r\n";
}

fs::path corpusDir() {
  if (const char* env = std::getenv("FORMWRIGHT_CORPUS"); env && *env) return env;
  return FORMWRIGHT_CORPUS_DIR;
}

}  // namespace

std::string GeneratedLargeFormText(int objects) {
  std::string t = "object LargeForm: TLargeForm\r\n  Caption = 'Large form'\r\n";
  int open = 1;  // the root
  auto indent = [&](int level) { t.append(static_cast<std::size_t>(2 * level), ' '); };
  const char* glyphLine = "424D7600000000000000760000002800000010000000100000000100040000000000";
  for (int i = 0; i < objects; ++i) {
    // A saw tooth of depths: runs of ever deeper children, then back up.
    int depth = 1 + (i * 7) % 24;
    // depth limits how many objects may be open before this one; each object adds a single level,
    // so nesting climbs step by step. At i = 7 eight are open and the limit is 1 + 49 % 24 = 2, so
    // six ends are written. The limit is at least 1, which keeps the root open.
    while (open > depth) {
      indent(--open);
      t += "end\r\n";
    }
    std::string n = std::to_string(i);
    indent(open);
    t += "object Panel" + n + ": TPanel\r\n";
    ++open;
    // Reads open by reference, after the increment above, so properties sit one level deeper than
    // their object line.
    auto prop = [&](const std::string& line) {
      indent(open);
      t += line;
      t += "\r\n";
    };
    prop("Left = " + std::to_string(i % 997));
    // From i = 10923 the value can pass 32767 and no longer fits a signed 16-bit integer.
    prop("Top = " + std::to_string(i * 3 % 65536));
    prop("Width = " + std::to_string(100 + i % 300));
    prop("Height = 25");
    prop("Caption = 'Panel " + n + "'#13#10'second line'");
    prop("Font.Style = [fsBold, fsItalic]");
    prop("Align = alClient");
    prop("Scale = 1.500000000000000000");
    // Character 8230 lies beyond single-byte Latin-1, which forces a wide string.
    if (i % 4 == 1) prop("Hint = '(*'#8230'*) " + n + "'");
    if (i % 4 == 0) {
      prop("Items.Strings = (");
      for (int k = 0; k < 3; ++k) {
        indent(open + 1);
        t += "'item " + std::to_string(k) + "'" + (k == 2 ? ")\r\n" : "\r\n");
      }
    }
    if (i % 3 == 0) {
      prop("Glyph.Data = {");
      for (int line = 0; line < 3; ++line) {
        indent(open + 1);
        t += glyphLine;
        t += line == 2 ? "}\r\n" : "\r\n";
      }
    }
    if (i % 10 == 0) {
      prop("Description = ");
      for (int k = 0; k < 3; ++k) {
        indent(open + 1);
        t += "'" + std::string(64, static_cast<char>('a' + k)) + "'" + (k == 2 ? "\r\n" : " +\r\n");
      }
    }
    if (i % 5 == 0) {
      prop("Columns = <");
      for (int k = 0; k < 2; ++k) {
        indent(open + 1);
        t += "item\r\n";
        indent(open + 2);
        t += "Width = " + std::to_string(40 + k) + "\r\n";
        indent(open + 1);
        t += k == 1 ? "end>\r\n" : "end\r\n";
      }
    }
  }
  // Closes what the last object left open and then the root; with no objects, just the root.
  while (open > 0) {
    indent(--open);
    t += "end\r\n";
  }
  return t;
}

BenchForms LoadLargeForm(int objects) {
  BenchForms forms;
  forms.binaries.push_back(streaming::TextToResource(GeneratedLargeFormText(objects)));
  forms.texts.push_back(streaming::ResourceToText(forms.binaries.back()));
  forms.binaryBytes = forms.binaries.back().size();
  forms.textBytes = forms.texts.back().size();
  return forms;
}

BenchForms LoadBenchForms() {
  BenchForms forms;
  fs::path corpus = corpusDir();
  std::error_code ec;
  for (const char* folder : {"forms", "forms-binary"}) {
    // With the error code a missing folder gives false instead of an exception, which leads to the
    // generated forms.
    if (!fs::is_directory(corpus / folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(corpus / folder, ec)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = streaming::ReadFileBytes(entry.path().string());
      // A binary form file starts with the resource header's 0xFF byte; text forms and empty files
      // are passed over. Without the cast, a signed char would hold -1 and never equal 0xFF.
      if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != 0xFF) continue;
      forms.binaries.push_back(std::move(bytes));
    }
  }
  forms.fromCorpus = !forms.binaries.empty();
  if (!forms.fromCorpus)
    for (int i = 0; i < 50; ++i) forms.binaries.push_back(streaming::TextToResource(generatedForm(i)));
  for (const auto& b : forms.binaries) {
    forms.texts.push_back(streaming::ResourceToText(b));
    forms.binaryBytes += b.size();
    forms.textBytes += forms.texts.back().size();
  }
  return forms;
}

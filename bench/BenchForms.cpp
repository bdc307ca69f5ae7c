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
    t += "  object Button" + idx + ": TBitBtn\r\n    Left = " + std::to_string(8 + i * 3) +
         "\r\n    Top = " + std::to_string(1000 + i * 40) +
         "\r\n    Width = 75\r\n    Height = 25\r\n    Caption = 'Button " + idx +
         "'#13#10'second line'\r\n    TabOrder = " + idx + "\r\n    OnClick = Button" + idx + "Click\r\n";
    t += "    Anchors = [akLeft, akTop, akRight]\r\n    Glyph.Data = {\r\n";
    for (int line = 0; line < 4; ++line)
      t += "      424D7600000000000000760000002800000010000000100000000100040000000000\r\n";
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

BenchForms LoadBenchForms() {
  BenchForms forms;
  fs::path corpus = corpusDir();
  std::error_code ec;
  for (const char* folder : {"forms", "forms-binary"}) {
    if (!fs::is_directory(corpus / folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(corpus / folder, ec)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = streaming::ReadFileBytes(entry.path().string());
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

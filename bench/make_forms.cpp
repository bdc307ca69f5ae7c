// Writes a tree of generated binary form files for the conversion benchmark:
//   make_forms OUTDIR [COUNT] [SEED]
// COUNT files (5000 by default) in folders of 100, with sizes spread like real forms: most
// around a kilobyte, a tail of large ones holding glyph data. The properties the default
// rules delete (Flat, Font.Charset, HotTrack, OldCreateOrder) appear throughout.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/streaming/ObjectText.h"

namespace {

// The caller writes the opening brace and this closes it. A row holds 32 bytes as 64 digits, and
// the first row also starts on a line of its own: 100 bytes give three full rows and one of 4
// bytes.
std::string Hex(std::mt19937& rng, int bytes, const std::string& indent) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    if (i % 32 == 0) out += "\r\n" + indent;
    const unsigned b = rng() & 0xFF;
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + "}";
}

// Draws from the caller's generator, so a form's content depends on the forms made before it as
// well as on the seed.
std::string FormText(std::mt19937& rng, int index) {
  std::lognormal_distribution<double> size(2.0, 1.0);
  // The median draw is e^2, about 7.4, so about half the forms get 7 children or fewer. A draw of
  // 0.3 rounds to 0 and is raised to 1; the long tail is cut at 300.
  const int children = std::max(1, std::min(300, static_cast<int>(std::lround(size(rng)))));
  const std::string name = "Form" + std::to_string(index);
  std::string t = "object " + name + ": T" + name + "\r\n";
  t += "  Left = " + std::to_string(rng() % 600) + "\r\n  Top = " + std::to_string(rng() % 400) + "\r\n";
  t += "  Caption = 'Generated form number " + std::to_string(index) + "'\r\n";
  t += "  Font.Charset = DEFAULT_CHARSET\r\n  Font.Height = -11\r\n  Font.Name = 'MS Sans Serif'\r\n";
  t += "  OldCreateOrder = False\r\n  PixelsPerInch = 96\r\n  TextHeight = 13\r\n";
  for (int c = 0; c < children; ++c) {
    const std::string n = std::to_string(c);
    // Kinds 0 to 2 each carry one property the default rules delete; kind 3 carries none.
    const unsigned kind = rng() % 4;
    const char* cls = kind == 0   ? "TSpeedButton"
                      : kind == 1 ? "TPageControl"
                      : kind == 2 ? "TLabel"
                                  : "TEdit";
    t += "  object Control" + n + ": " + cls + "\r\n";
    t +=
        "    Left = " + std::to_string(rng() % 500) + "\r\n    Top = " + std::to_string(rng() % 300) + "\r\n";
    t += "    Width = " + std::to_string(20 + rng() % 200) + "\r\n    Height = 21\r\n";
    if (kind == 0) t += "    Flat = True\r\n";
    if (kind == 1) t += "    HotTrack = True\r\n";
    if (kind == 2) t += "    Caption = 'Label " + n + "'\r\n    Font.Charset = ANSI_CHARSET\r\n";
    // The second draw happens for speed buttons only, so about one child in 32 gets a glyph, of
    // 100 to 1599 bytes.
    if (kind == 0 && rng() % 8 == 0)
      t += "    Glyph.Data = {" + Hex(rng, 100 + rng() % 1500, "      ") + "\r\n";
    t += "    TabOrder = " + n + "\r\n  end\r\n";
  }
  return t + "end\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_forms OUTDIR [COUNT] [SEED]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
  // The fixed default seed lets repeated runs of one build write the same tree.
  std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u);
  for (int i = 0; i < count; ++i) {
    // Integer division: forms 200 to 299 go to folder2.
    const std::filesystem::path dir = out / ("folder" + std::to_string(i / 100));
    std::filesystem::create_directories(dir);
    // Binary mode keeps the form's bytes free of line-end translation.
    std::ofstream f(dir / ("Form" + std::to_string(i) + ".dfm"), std::ios::binary);
    const std::string bytes = streaming::TextToResource(FormText(rng, i));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}

/*
 * Picks a QFont for a designed face and height, and measures text in a given font. MapFont looks
 * in its cache first, then takes the named family if installed, or else fits the system font, and
 * perhaps its condensed cut, to the designed width. The cache is shared by all calls and has no
 * lock, so they belong on the GUI thread.
 */
#include "platform/qt/QtFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <map>
#include <tuple>

#include "platform/qt/QtText.h"

namespace qtbackend {

namespace {

bool SystemHasFamily(const QString& family) {
  const QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

void Style(QFont& font, const FontSpec& desc) {
  font.setBold(desc.bold);
  font.setItalic(desc.italic);
  font.setUnderline(desc.underline);
  font.setStrikeOut(desc.strikeOut);
  font.setKerning(false);
}

void SetHeight(QFont& font, int height) {
  if (height < 0) {
    font.setPixelSize(-height);
    return;
  }
  // Starts at the cell height and steps down until the whole line fits, or stops at 1 pixel.
  // Height 0 does not get here, as MapFont turns it into -11.
  int size = height;
  font.setPixelSize(size);
  while (size > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--size);
}

// See the header: the reference label's designed width, scaled to the designed height.
void FitDesignedWidth(QFont& font, int designedPixels) {
  const QString reference = QStringLiteral("Directory for convert files form:");
  // Adding 5 rounds to the nearest pixel: height 11 allows 143, height 13 allows (1859+5)/11 =
  // 169. The floor rounds down, 11 giving 8, so a very wide face may stop there still above the
  // allowed width.
  const int allowed = (143 * designedPixels + 5) / 11;
  const int floor = designedPixels * 8 / 10;
  int size = font.pixelSize();
  while (size > floor && QFontMetrics(font).horizontalAdvance(reference) > allowed) font.setPixelSize(--size);
}

}  // namespace

QFont MapFont(const FontSpec& desc) {
  // The key holds the height as given, so 0 and -11 are two entries with equal fonts.
  const auto key =
      std::make_tuple(desc.name, desc.height, desc.bold, desc.italic, desc.underline, desc.strikeOut);
  // Kept for the process's life: fonts must not be destroyed after the application object.
  static auto* cache = new std::map<decltype(key), QFont>;
  if (auto it = cache->find(key); it != cache->end()) return it->second;

  const int height = desc.height == 0 ? -11 : desc.height;
  const QString family = ToQt(desc.name);
  QFont font;
  if (!family.isEmpty() && SystemHasFamily(family)) {
    font.setFamily(family);
    Style(font, desc);
    SetHeight(font, height);
  } else {
    QFont plain = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    plain.setStyleHint(QFont::SansSerif);
    Style(plain, desc);
    SetHeight(plain, height);
    const int designed = plain.pixelSize();
    FitDesignedWidth(plain, designed);
    font = plain;
    const QString condensedFamily = QFontInfo(plain).family() + QStringLiteral(" Condensed");
    if (SystemHasFamily(condensedFamily)) {
      QFont condensed = plain;
      condensed.setFamily(condensedFamily);
      // Back to the full size, since plain may have been shrunk already. The condensed cut wins
      // only with a larger result; a tie keeps the normal face.
      condensed.setPixelSize(designed);
      FitDesignedWidth(condensed, designed);
      if (condensed.pixelSize() > plain.pixelSize()) font = condensed;
    }
  }
  cache->emplace(key, font);
  return font;
}

QSize TextExtent(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QSize WrappedTextExtent(const QFont& font, const QString& text, int maxWidth) {
  const QFontMetrics metrics(font);
  const QRect r = metrics.boundingRect(QRect(0, 0, maxWidth, 0),
                                       Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft, text);
  return QSize(r.width(), r.height());
}

QSize AverageCharSize(const QFont& font) {
  const QFontMetrics metrics(font);
  return QSize(
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52,
      metrics.height());
}

}  // namespace qtbackend

/*
 * These tests check the small conversions between the program's own values and Qt: 8-bit text to
 * QString and back, Qt keys to virtual key numbers, and font descriptions to QFont with the text
 * measurements that build on it. The text and key tests need no application object, while the font
 * tests create one first because Qt's font classes depend on it.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/qt/QtFonts.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtText.h"
#include "tests/qt/QtTestApp.h"

namespace {

// Byte 0x80 must become the euro sign, which is its meaning in Windows-1252; in Latin-1 it is a
// control character. The way back must restore the same single bytes, and "&" passes through
// unescaped.
TEST(QtText, AnsiBytesRoundTripThroughUnicode) {
  const std::string ansi = "Caf\xE9 \x80 \xB6\xB6 &OK";
  const QString q = qtbackend::ToQt(ansi);
  EXPECT_EQ(q, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xC2\xB6\xC2\xB6 &OK"));
  EXPECT_EQ(qtbackend::FromQt(q), ansi);
}

// Return and Enter share 13, so the mapping cannot be reversed. A key without a number, such as
// Key_Eacute, gives 0.
TEST(QtKeys, KeyCodesAreTheVirtualKeyNumbers) {
  struct Case {
    int qt;
    int vk;
  };
  const Case cases[] = {{Qt::Key_Insert, 45}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Delete, 46},
                        {Qt::Key_Space, 32},  {Qt::Key_Escape, 27}, {Qt::Key_A, 65},     {Qt::Key_9, 57},
                        {Qt::Key_F1, 112},    {Qt::Key_F12, 123},   {Qt::Key_Down, 40},  {Qt::Key_Eacute, 0}};
  for (const Case& c : cases) EXPECT_EQ(qtbackend::VirtualKeyFromQt(c.qt), c.vk) << c.qt;
  EXPECT_EQ(qtbackend::ModifierBitsFromQt(Qt::ShiftModifier | Qt::ControlModifier),
            qtbackend::kmShift | qtbackend::kmCtrl);
}

TEST(QtFonts, DesignedFaceKeepsItsCaptionsInsideTheirBounds) {
  qttest::EnsureApplication();
  const QFont font = qtbackend::MapFont({});
  EXPECT_LE(font.pixelSize(), 11);
  EXPECT_GE(font.pixelSize(), 8);
  // Captions of the windows with the width their control was designed with, less the
  // room a check box or button frame takes.
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {{"Directory for convert files form:", 143},
                        {"Include subdirectories", 260 - 20},
                        {"Browse...", 80 - 8},
                        {"Replace to:", 113 - 20},
                        {"0 lines", 30}};
  for (const Case& c : cases)
    EXPECT_LE(qtbackend::TextExtent(font, QString::fromLatin1(c.text)).width(), c.width) << c.text;
}

// A positive height covers ascent and descent together, so the pixel size has to be smaller than
// 16. One pixel more must overshoot, which proves that the largest fitting size was chosen.
TEST(QtFonts, PositiveHeightIsTheCellHeight) {
  qttest::EnsureApplication();
  qtbackend::FontSpec desc;
  desc.name = "DejaVu Sans";
  desc.height = 16;
  const QFont font = qtbackend::MapFont(desc);
  // Guards the measurements below: with a substitute font they would say nothing about the
  // requested one.
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_LE(QFontMetrics(font).height(), 16);
  QFont bigger = font;
  bigger.setPixelSize(font.pixelSize() + 1);
  EXPECT_GT(QFontMetrics(bigger).height(), 16);
}

TEST(QtFonts, WrappedExtentBreaksBetweenWords) {
  qttest::EnsureApplication();
  const QFont font = qtbackend::MapFont({});
  const QString text = QStringLiteral("one two three four five six seven eight nine ten");
  const QSize line = qtbackend::TextExtent(font, text);
  const QSize wrapped = qtbackend::WrappedTextExtent(font, text, line.width() / 2);
  EXPECT_LE(wrapped.width(), line.width() / 2);
  EXPECT_GE(wrapped.height(), 2 * line.height());
  const QString word = QStringLiteral("unbreakablewordthatislongerthanthewidth");
  // A word wider than the limit is not split, so the returned width can exceed the limit passed
  // in.
  EXPECT_GT(qtbackend::WrappedTextExtent(font, word, 20).width(), 20);
}

}  // namespace

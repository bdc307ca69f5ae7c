/*
 * Checks how images and fonts behave in controls and how pictures are stored in component streams.
 * The helpers build small BMP and icon files byte by byte, so the tests need no image files and
 * know the exact bytes to expect. Most tests load such an image into a control, write the control
 * to a stream and read it into a second one, comparing bytes as well as sizes. The rest cover
 * independent copies, refused images, automatic sizing and font units.
 */
#include <string>

#include "platform/components/FormReader.h"
#include "platform/components/FormWriter.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Streams.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace controls;

namespace {

// Writes the low byte first, as BMP and icon files require, whatever the byte order of the
// machine.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
// Low half first, so 54 becomes 36 00 00 00.
void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A w x h 24-bit BMP file image; pixel (x, y) gets the colour x + 16 y.
std::string makeBmp(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: a width of 3 takes 9 bytes and becomes 12, a
  // width of 2 takes 6 and becomes 8.
  int stride = (w * 3 + 3) / 4 * 4;
  std::string pixels;
  for (int y = 0; y < h; ++y) {
    // The three colour bytes are equal, so their order within a pixel does not matter.
    for (int x = 0; x < w; ++x) pixels.append(3, static_cast<char>(x + 16 * y));
    pixels.append(static_cast<size_t>(stride - w * 3), '\0');
  }
  std::string b = "BM";
  // The pixels start after a 14-byte file header and a 40-byte info header, 54 in all. A 2 x 2
  // image has 16 pixel bytes and a file size of 70.
  put32(b, static_cast<unsigned>(54 + pixels.size()));
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<unsigned>(w));
  put32(b, static_cast<unsigned>(h));
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, static_cast<unsigned>(pixels.size()));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  return b + pixels;
}

// A 32 x 32 icon of 16 colours: directory, one entry, info header, palette, pixels, mask.
std::string makeIcon16() {
  // The image is built before the directory because the directory entry records its size.
  std::string image;
  put32(image, 40);
  put32(image, 32);
  put32(image, 64);  // colour and mask halves
  put16(image, 1);
  put16(image, 4);
  put32(image, 0);
  // 512 bytes of pixels at two per byte, plus 128 of mask: 32 rows of 32 bits, four bytes each.
  put32(image, 32 * 32 / 2 + 32 * 4);
  put32(image, 0);
  put32(image, 0);
  put32(image, 16);
  put32(image, 0);
  // Sixteen greys from black to 0xFFFFFF; the fourth byte of each entry stays zero.
  for (unsigned c = 0; c < 16; ++c) put32(image, c * 0x111111u);
  for (int i = 0; i < 32 * 32 / 2; ++i) image.push_back(static_cast<char>(i % 256));
  image.append(std::size_t{32} * 4, '\0');
  std::string ico;
  put16(ico, 0);
  put16(ico, 1);
  put16(ico, 1);
  ico.push_back(32);
  ico.push_back(32);
  ico.push_back(16);
  ico.push_back(0);
  put16(ico, 1);
  put16(ico, 4);
  put32(ico, static_cast<unsigned>(image.size()));
  // The image follows the 6-byte directory header and its single 16-byte entry.
  put32(ico, 6 + 16);
  return ico + image;
}

// Takes ints so that values above 0x7F need no casts, and keeps zero bytes, at which a plain
// string literal would be cut off.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

using GraphicsTest = ControlsTest;

}  // namespace

TEST_F(GraphicsTest, AnEmptyPictureHolderIsWrittenAsTheDictionaryRecord) {
  TImage image(nullptr);
  image.SetBounds(0, 0, 32, 32);
  image.Picture()->Bitmap();  // an empty 0 x 0 bitmap
  // After the signature come the class name with its length and an empty component name.
  // Properties follow as length, name, type byte and value: 02 is a one-byte integer, 0A a binary
  // block with a four-byte size. The block's 12 bytes are the length byte, the 7 letters of
  // TBitmap and a zero bitmap size of four bytes. The last two zeros close the property list and
  // the child list.
  const std::string expected = std::string("TPF0") +
                               "\x06"
                               "TImage" +
                               bytesOf({0x00}) +  //
                               "\x04"
                               "Left" +
                               bytesOf({0x02, 0x00}) +  //
                               "\x03"
                               "Top" +
                               bytesOf({0x02, 0x00}) +  //
                               "\x05"
                               "Width" +
                               bytesOf({0x02, 0x20}) +  //
                               "\x06"
                               "Height" +
                               bytesOf({0x02, 0x20}) +  //
                               "\x0C"
                               "Picture.Data" +
                               bytesOf({0x0A, 0x0C, 0x00, 0x00, 0x00}) +
                               "\x07"
                               "TBitmap" +
                               bytesOf({0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(components::WriteComponentToBytes(image), expected);

  // Read back into a holder that showed something else.
  TImage other(nullptr);
  other.SetBounds(7, 9, 100, 50);
  // The holder starts with an icon, so the reading must replace the graphic's class as well as its
  // content.
  other.Picture()->Icon()->LoadFromBytes(makeIcon16());
  components::ReadComponentFromBytes(expected, other);
  EXPECT_EQ(other.Left(), 0);
  EXPECT_EQ(other.Top(), 0);
  EXPECT_EQ(other.Width(), 32);
  EXPECT_EQ(other.Height(), 32);
  auto* bitmap = dynamic_cast<TBitmap*>(other.Picture()->Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->Empty());
  EXPECT_EQ(other.Name(), "");
}

TEST_F(GraphicsTest, PicturesRoundTripThroughPictureData) {
  struct Case {
    const char* what;
    std::string bytes;
    bool icon;
    int width, height;
  };
  const Case cases[] = {{"bitmap", makeBmp(3, 2), false, 3, 2},
                        {"16-colour icon", makeIcon16(), true, 32, 32}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    TImage image(nullptr);
    if (tc.icon)
      image.Picture()->Icon()->LoadFromBytes(tc.bytes);
    else
      image.Picture()->Bitmap()->LoadFromBytes(tc.bytes);
    std::string stream = components::WriteComponentToBytes(image);
    // "Picture.Data": class name, then the bitmap's byte count or the icon image itself.
    std::string data = std::string(1, static_cast<char>(tc.icon ? 5 : 7)) + (tc.icon ? "TIcon" : "TBitmap");
    // The bitmap carries its byte count in front; the 3 x 2 image is 78 bytes long. The icon has
    // no count and runs to the end of the block.
    if (!tc.icon) put32(data, static_cast<unsigned>(tc.bytes.size()));
    data += tc.bytes;
    // Searched for separately from the data because the block's four-byte size stands between
    // them.
    EXPECT_NE(stream.find("\x0C"
                          "Picture.Data\x0A"),
              std::string::npos);
    EXPECT_NE(stream.find(data), std::string::npos);

    TImage back(nullptr);
    components::ReadComponentFromBytes(stream, back);
    ASSERT_NE(back.Picture()->Graphic(), nullptr);
    EXPECT_EQ(back.Picture()->Graphic()->ClassName(), tc.icon ? "TIcon" : "TBitmap");
    EXPECT_EQ(back.Picture()->Width(), tc.width);
    EXPECT_EQ(back.Picture()->Height(), tc.height);
    // Writing the copy again must give identical bytes, which also covers properties not compared
    // above.
    EXPECT_EQ(components::WriteComponentToBytes(back), stream);
  }
  TIcon icon;
  icon.LoadFromBytes(makeIcon16());
  EXPECT_EQ(icon.BitCount(), 4);
}

TEST_F(GraphicsTest, APictureCopyIsIndependentAndBadImagesAreRefused) {
  TImage a(nullptr);
  a.Picture()->Bitmap()->LoadFromBytes(makeBmp(2, 2));
  TImage b(nullptr);
  b.SetPicture(a.Picture());
  // Loading a new image into the source must not show through in the copy, which keeps the 2 x 2
  // one.
  a.Picture()->Bitmap()->LoadFromBytes(makeBmp(4, 4));
  EXPECT_EQ(b.Picture()->Width(), 2);
  EXPECT_EQ(static_cast<TBitmap*>(b.Picture()->Graphic())->Bytes(), makeBmp(2, 2));

  TBitmap bitmap;
  EXPECT_THROW_MSG(bitmap.LoadFromBytes("not a bitmap at all, sorry"), rtl::EReadError,
                   "Bitmap image is not valid");
  TIcon icon;
  // A valid bitmap is still refused as an icon, and the failed load leaves the icon empty.
  EXPECT_THROW_MSG(icon.LoadFromBytes(makeBmp(2, 2)), rtl::EReadError, "Icon image is not valid");
  EXPECT_TRUE(icon.Empty());

  // A bitmap count running past the data is an error, not a short read.
  streaming::TMemoryStream s(bytesOf({0x10, 0x00, 0x00, 0x00, 'B', 'M'}));
  // The count announces 16 bytes, but two follow.
  EXPECT_THROW_MSG(bitmap.ReadData(s), rtl::EReadError, "Bitmap image is not valid");
}

TEST_F(GraphicsTest, GlyphsAndFormIconsTravelAsTheirGraphicsData) {
  TForm form(nullptr);
  // The names let FindComponent locate the button again after reading.
  form.SetName("Form1");
  form.Icon()->LoadFromBytes(makeIcon16());
  auto* button = new TBitBtn(&form);
  button->SetName("bbnOk");
  button->SetParent(&form);
  button->Glyph()->LoadFromBytes(makeBmp(2, 2));
  std::string stream = components::WriteComponentToBytes(form);
  // The first 0A is the length of "Glyph.Data", ten characters; the last marks a binary value.
  // "Icon.Data" has nine, hence the 09 below.
  std::string glyph =
      "\x0A"
      "Glyph.Data\x0A";
  EXPECT_NE(stream.find(glyph), std::string::npos);
  EXPECT_NE(stream.find("\x09"
                        "Icon.Data\x0A"),
            std::string::npos);

  TForm back(nullptr);
  components::ReadComponentFromBytes(stream, back);
  auto* backButton = dynamic_cast<TBitBtn*>(back.FindComponent("bbnOk"));
  ASSERT_NE(backButton, nullptr);
  EXPECT_EQ(backButton->Glyph()->Bytes(), makeBmp(2, 2));
  EXPECT_EQ(back.Icon()->Bytes(), makeIcon16());
}

TEST_F(GraphicsTest, AnImageSizedToItsPictureFollowsIt) {
  TImage image(nullptr);
  // Set before the picture is loaded, so it is the picture's change that has to resize the
  // control.
  image.SetAutoSize(true);
  image.Picture()->Icon()->LoadFromBytes(makeIcon16());
  EXPECT_EQ(image.Width(), 32);
  EXPECT_EQ(image.Height(), 32);
}

TEST_F(GraphicsTest, FontSizeAndHeightConvertAtNinetySixPixelsPerInch) {
  TFont font;
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
  font.SetSize(10);
  // 10 * 96 / 72 = 13.33, rounded to 13 and negative like the default height.
  EXPECT_EQ(font.Height(), -13);
  int changes = 0;
  font.OnChange = [&](components::TObject*) { ++changes; };
  font.SetStyle({fsBold});
  // Setting the same style again is no change, so the handler is not called a second time.
  font.SetStyle({fsBold});
  EXPECT_EQ(changes, 1);
}

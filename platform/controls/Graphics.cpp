/*
 * Supplies fonts, bitmaps, icons and the picture that holds one graphic, together with the name
 * tables and class descriptions used to stream them. A graphic keeps the raw bytes of its image
 * file and decodes only the header fields it needs for its size, so saving writes back exactly
 * what was loaded. Files and plain streams carry those bytes alone, while the "Data" property goes
 * through ReadData and WriteData, which may add framing around them. Loaders check the header
 * before they touch the object, then fire OnChange. A picture owns its graphic and hooks that
 * event, so a change inside the graphic also counts as a change of the picture.
 */
#include "platform/controls/Graphics.h"

#include <cmath>

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFile.h"
#include "platform/streaming/Streams.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. TFont attaches it to its Color property as the named values.
const std::vector<std::pair<std::string, int64_t>>& ColorIdents() {
  static const std::vector<std::pair<std::string, int64_t>> names = {
      {"clBlack", clBlack},
      {"clMaroon", clMaroon},
      {"clGreen", clGreen},
      {"clOlive", clOlive},
      {"clNavy", clNavy},
      {"clPurple", clPurple},
      {"clTeal", clTeal},
      {"clGray", clGray},
      {"clSilver", clSilver},
      {"clRed", clRed},
      {"clLime", clLime},
      {"clYellow", clYellow},
      {"clBlue", clBlue},
      {"clFuchsia", clFuchsia},
      {"clAqua", clAqua},
      {"clWhite", clWhite},
      {"clNone", clNone},
      {"clDefault", clDefault},
      {"clScrollBar", clScrollBar},
      {"clBackground", clBackground},
      {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption},
      {"clMenu", clMenu},
      {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame},
      {"clMenuText", clMenuText},
      {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText},
      {"clActiveBorder", clActiveBorder},
      {"clInactiveBorder", clInactiveBorder},
      {"clAppWorkSpace", clAppWorkSpace},
      {"clHighlight", clHighlight},
      {"clHighlightText", clHighlightText},
      {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow},
      {"clGrayText", clGrayText},
      {"clBtnText", clBtnText},
      {"clInactiveCaptionText", clInactiveCaptionText},
      {"clBtnHighlight", clBtnHighlight},
      {"cl3DDkShadow", cl3DDkShadow},
      {"cl3DLight", cl3DLight},
      {"clInfoText", clInfoText},
      {"clInfoBk", clInfoBk},
  };
  return names;
}

const std::vector<std::pair<std::string, int64_t>>& CharsetIdents() {
  static const std::vector<std::pair<std::string, int64_t>> names = {
      {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
      {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
      {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
      {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
      {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
      {"OEM_CHARSET", 255},
  };
  return names;
}

const std::vector<std::pair<std::string, int64_t>>& CursorIdents() {
  static const std::vector<std::pair<std::string, int64_t>> names = {
      {"crDefault", crDefault},   {"crNone", crNone},     {"crArrow", crArrow},
      {"crCross", crCross},       {"crIBeam", crIBeam},   {"crHourGlass", crHourGlass},
      {"crDrag", crDrag},         {"crNoDrop", crNoDrop}, {"crNo", crNo},
      {"crAppStart", crAppStart}, {"crHelp", crHelp},     {"crHandPoint", crHandPoint},
      {"crSizeAll", crSizeAll},
  };
  return names;
}

// The unnamed parameter only selects the overload by its type. The array is static because the
// returned span merely points at it.
std::span<const std::string_view> EnumIdentifiers(TFontStyle) {
  static constexpr std::string_view names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  return names;
}

// --- TFont ---

TClass TFont::StaticClass() {
  // Size is not stored because it is rounded from Height and could not restore it. At 96 pixels
  // per inch a Height of -14 gives 10.5, rounded to 11 points, and 11 points would come back as
  // -15.
  static const TClassInfo info = TClassBuilder<TFont>("TFont", TPersistent::StaticClass())
                                     .Property("Charset", &TFont::Charset, &TFont::SetCharset)
                                     .Constants(CharsetIdents())
                                     .Property("Color", &TFont::Color, &TFont::SetColor)
                                     .Constants(ColorIdents())
                                     .Property("Height", &TFont::Height, &TFont::SetHeight)
                                     .Property("Name", &TFont::Name, &TFont::SetName)
                                     .Property("Size", &TFont::Size, &TFont::SetSize)
                                     .NotStored()
                                     .Property("Style", &TFont::Style, &TFont::SetStyle)
                                     .Build();
  return &info;
}

// Like the other setters here, this returns early on an equal value, so changed() runs for real
// changes only.
void TFont::SetCharset(int v) {
  if (charset_ == v) return;
  charset_ = v;
  changed();
}
void TFont::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  changed();
}
void TFont::SetHeight(int v) {
  if (height_ == v) return;
  height_ = v;
  changed();
}
void TFont::SetName(const std::string& v) {
  if (name_ == v) return;
  name_ = v;
  changed();
}
// Points are 1/72 inch and a negative height stands for a positive size. At 96 pixels per inch,
// -11 gives 8.25 and so 8 points; a positive height yields a negative size.
int TFont::Size() const {
  return static_cast<int>(std::lround(-static_cast<double>(height_) * 72.0 / ScreenPixelsPerInch));
}
// Inverse of Size, going through SetHeight so that the equality test and the notification stay in
// one place. At 96 pixels per inch, 8 points give 10.67, rounded to a height of -11.
void TFont::SetSize(int points) {
  SetHeight(-static_cast<int>(std::lround(static_cast<double>(points) * ScreenPixelsPerInch / 72.0)));
}
void TFont::SetStyle(TFontStyles v) {
  if (style_ == v) return;
  style_ = v;
  changed();
}

// Copies the fields directly instead of calling the setters, so listeners get one notification for
// the whole font and never see it half copied. A source that is not a font, null included, is left
// to TPersistent::Assign.
void TFont::Assign(const TPersistent* source) {
  auto* f = dynamic_cast<const TFont*>(source);
  if (!f) {
    TPersistent::Assign(source);
    return;
  }
  if (*f == *this) return;
  charset_ = f->charset_;
  color_ = f->color_;
  height_ = f->height_;
  name_ = f->name_;
  style_ = f->style_;
  changed();
}

// --- graphics ---

namespace {

// Little-endian read that does no bounds check: the caller must know that at + 3 is inside the
// string. Each byte passes through unsigned char first, since a signed char of 0xFF would
// otherwise widen to 0xFFFFFFFF and spoil the upper bytes.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                       << 8);
}

// Reads from the current position, not from the start, until Read returns zero or less. The stream
// is left at its end, so nothing may follow the image in it.
std::string readRest(streaming::TStream& stream) {
  std::string bytes;
  char buf[4096];
  for (;;) {
    auto n = stream.Read(buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

TClass TGraphic::StaticClass() {
  static const TClassInfo info = TClassBuilder<TGraphic>("TGraphic", TPersistent::StaticClass()).Build();
  return &info;
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  streaming::TFileStream f(fileName, streaming::TFileStream::Mode::fmOpenRead);
  LoadFromStream(f);
}

// The image is serialised into memory first, so an exception from SaveToStream leaves an existing
// file untouched.
void TGraphic::SaveToFile(const std::string& fileName) const {
  streaming::TMemoryStream bytes;
  SaveToStream(bytes);
  rtl::ReplaceFile(fileName, bytes.Bytes());
}

// The last argument tells the filer whether there is anything to write, so an empty graphic leaves
// no "Data" entry.
void TGraphic::DefineProperties(components::TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](streaming::TStream& s) { ReadData(s); }, [this](streaming::TStream& s) { WriteData(s); },
      !Empty());
}

TClass TBitmap::StaticClass() {
  static const TClassInfo info = TClassBuilder<TBitmap>("TBitmap", TGraphic::StaticClass()).Build();
  return &info;
}

// Takes over the bytes once the header is accepted; on an exception the previous image is still in
// place. The 26-byte minimum covers both size fields of either header, the last of which ends at
// offset 25.
void TBitmap::LoadFromBytes(std::string bytes) {
  // BITMAPFILEHEADER (14 bytes, "BM"), then a core (12-byte) or info (40+ byte) header.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
    throw rtl::EReadError("Bitmap image is not valid");
  uint32_t headerSize = le32(bytes, 14);
  int w = 0;
  int h = 0;
  if (headerSize == 12) {
    // The core header has unsigned 16-bit sizes, the info header signed 32-bit ones.
    w = le16(bytes, 18);
    h = le16(bytes, 20);
  } else if (headerSize >= 40 && bytes.size() >= 26 + 4) {
    w = static_cast<int32_t>(le32(bytes, 18));
    h = static_cast<int32_t>(le32(bytes, 22));
  } else {
    throw rtl::EReadError("Bitmap image is not valid");
  }
  bytes_ = std::move(bytes);
  width_ = w < 0 ? -w : w;
  // A negative height marks rows stored top-down, so -32 is still an image 32 pixels high.
  height_ = h < 0 ? -h : h;
  OnChange(this);
}

void TBitmap::Clear() {
  bytes_.clear();
  width_ = height_ = 0;
  OnChange(this);
}

void TBitmap::LoadFromStream(streaming::TStream& stream) {
  LoadFromBytes(readRest(stream));
}

void TBitmap::SaveToStream(streaming::TStream& stream) const {
  stream.WriteBuffer(bytes_);
}

// Expects a 4-byte little-endian length and then the bitmap file, as WriteData leaves them. The
// bytes 36 01 00 00 (hex) announce 310 bytes. Unlike LoadFromStream, this stops after the
// announced bytes, so other data may follow.
void TBitmap::ReadData(streaming::TStream& stream) {
  unsigned char count[4];
  stream.ReadBuffer(count, 4);
  uint32_t n = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24;
  if (n == 0) {
    Clear();
    return;
  }
  // Checked before the buffer is allocated, so a damaged length cannot request up to 4 GB for data
  // that is not there.
  if (stream.Size() - stream.Position() < static_cast<int64_t>(n))
    throw rtl::EReadError("Bitmap image is not valid");
  std::string bytes(n, '\0');
  stream.ReadBuffer(bytes.data(), n);
  LoadFromBytes(std::move(bytes));
}

// An empty bitmap is written as a bare zero length, which ReadData turns back into Clear.
void TBitmap::WriteData(streaming::TStream& stream) const {
  auto n = static_cast<uint32_t>(bytes_.size());
  unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                            static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  stream.WriteBuffer(count, 4);
  stream.WriteBuffer(bytes_);
}

// The handler in OnChange is not copied: the clone starts without a listener and its new owner
// attaches one.
std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto b = std::make_unique<TBitmap>();
  b->bytes_ = bytes_;
  b->width_ = width_;
  b->height_ = height_;
  return b;
}

// Replaces the image but keeps this object's own OnChange handler, which then reports the change.
void TBitmap::Assign(const TPersistent* source) {
  auto* b = dynamic_cast<const TBitmap*>(source);
  if (!b) {
    TPersistent::Assign(source);
    return;
  }
  bytes_ = b->bytes_;
  width_ = b->width_;
  height_ = b->height_;
  OnChange(this);
}

TClass TIcon::StaticClass() {
  static const TClassInfo info = TClassBuilder<TIcon>("TIcon", TGraphic::StaticClass()).Build();
  return &info;
}

// Keeps the whole icon file, but the size and bit depth describe only its first directory entry,
// which starts at offset 6.
void TIcon::LoadFromBytes(std::string bytes) {
  // ICONDIR: reserved 0, type 1, count; then one 16-byte entry per image.
  if (bytes.size() < 6 + 16 || le16(bytes, 0) != 0 || le16(bytes, 2) != 1 || le16(bytes, 4) == 0 ||
      bytes.size() < 6 + 16u * le16(bytes, 4))
    throw rtl::EReadError("Icon image is not valid");
  auto w = static_cast<unsigned char>(bytes[6]);
  auto h = static_cast<unsigned char>(bytes[7]);
  auto colours = static_cast<unsigned char>(bytes[8]);
  int bits = le16(bytes, 12);
  uint32_t offset = le32(bytes, 18);
  if (bits == 0 && offset + 16 <= bytes.size()) bits = le16(bytes, offset + 14);
  // Sixteen colours need 4 bits. If nothing supplies a depth, it stays 0.
  if (bits == 0 && colours == 16) bits = 4;
  bytes_ = std::move(bytes);
  // The directory has one byte per dimension, so 256 does not fit and is stored as 0.
  width_ = w == 0 ? 256 : w;
  height_ = h == 0 ? 256 : h;
  bitCount_ = bits;
  OnChange(this);
}

void TIcon::LoadFromStream(streaming::TStream& stream) {
  LoadFromBytes(readRest(stream));
}
void TIcon::SaveToStream(streaming::TStream& stream) const {
  stream.WriteBuffer(bytes_);
}
// Icon data has no length prefix, unlike bitmap data, so it takes everything up to the end of the
// stream.
void TIcon::ReadData(streaming::TStream& stream) {
  LoadFromStream(stream);
}
void TIcon::WriteData(streaming::TStream& stream) const {
  SaveToStream(stream);
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
  auto i = std::make_unique<TIcon>();
  i->bytes_ = bytes_;
  i->width_ = width_;
  i->height_ = height_;
  i->bitCount_ = bitCount_;
  return i;
}

void TIcon::Assign(const TPersistent* source) {
  auto* i = dynamic_cast<const TIcon*>(source);
  if (!i) {
    TPersistent::Assign(source);
    return;
  }
  bytes_ = i->bytes_;
  width_ = i->width_;
  height_ = i->height_;
  bitCount_ = i->bitCount_;
  OnChange(this);
}

// --- TPicture ---

TClass TPicture::StaticClass() {
  static const TClassInfo info = TClassBuilder<TPicture>("TPicture", TPersistent::StaticClass()).Build();
  return &info;
}

// Every replacement of the graphic goes through here so that the hook is never forgotten. The
// handler captures this, which holds because the picture owns the graphic. The old graphic is
// destroyed, so pointers obtained earlier from Bitmap or Icon become invalid.
void TPicture::take(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // A change inside the graphic is a change of the picture.
  if (graphic_) graphic_->OnChange = [this](TObject*) { changed(); };
  changed();
}

// The caller keeps its own graphic and the picture stores a copy; null empties the picture. The
// clone is made before the old graphic goes, so passing the picture's current graphic works too.
void TPicture::SetGraphic(const TGraphic* graphic) {
  take(graphic ? graphic->Clone() : nullptr);
}

// Never returns null, but asking has a side effect: if the picture is empty or holds an icon, that
// content is replaced by an empty bitmap and a change is reported. Icon does the same the other
// way round.
TBitmap* TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) take(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) take(std::make_unique<TIcon>());
  return static_cast<TIcon*>(graphic_.get());
}

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<const TPicture*>(source)) {
    // Assigning a picture to itself is skipped, as it would only clone the graphic and report a
    // change.
    if (p != this) SetGraphic(p->Graphic());
  } else if (auto* g = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::DefineProperties(components::TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](streaming::TStream& s) { ReadData(s); }, [this](streaming::TStream& s) { WriteData(s); },
      graphic_ != nullptr);
}

// The data starts with a length byte and the class name, which decides what to create: 7 and
// "TBitmap", for instance, followed by the bitmap's own length and bytes.
void TPicture::ReadData(streaming::TStream& stream) {
  unsigned char len = 0;
  stream.ReadBuffer(&len, 1);
  std::string name(len, '\0');
  if (len) stream.ReadBuffer(name.data(), len);
  std::unique_ptr<TGraphic> g;
  if (components::SameText(name, "TBitmap"))
    g = std::make_unique<TBitmap>();
  else if (components::SameText(name, "TIcon"))
    g = std::make_unique<TIcon>();
  else
    throw rtl::EReadError("Graphic class " + name + " not found");
  // Loading finishes before take, so a failure keeps the old picture, and the graphic's own
  // OnChange fires before it is hooked, leaving one notification for the picture.
  g->ReadData(stream);
  take(std::move(g));
}

void TPicture::WriteData(streaming::TStream& stream) const {
  if (!graphic_) return;
  const std::string name = graphic_->ClassName();
  // The length must fit one byte, which limits a graphic's class name to 255 characters.
  auto len = static_cast<unsigned char>(name.size());
  stream.WriteBuffer(&len, 1);
  stream.WriteBuffer(name);
  graphic_->WriteData(stream);
}

}  // namespace controls

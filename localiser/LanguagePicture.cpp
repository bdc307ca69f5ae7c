/*
 * Holds a flag picture as plain data and converts it to and from a one-component stream record.
 * Read walks the properties by name and passes the picture blob to ReadGraphic, which splits off
 * the class name and hands the image to LoadBitmap or LoadIcon. Those two check the bytes before
 * storing them, so a rejected image leaves the held graphic unchanged. Write produces the same
 * layout from the fields.
 */
#include "localiser/LanguagePicture.h"

#include <cstdint>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"
#include "platform/streaming/Writer.h"

namespace {

std::uint32_t Le16(const std::string& b, std::size_t at) {
  // The casts to unsigned char stop bytes of 0x80 and above from sign-extending into the upper
  // bits. Bytes 34 12 give 0x1234. The caller must make sure that at + 1 is inside the string.
  return static_cast<unsigned char>(b[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1]))
                                                 << 8;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return Le16(b, at) | Le16(b, at + 2) << 16;
}

std::string Le32Bytes(std::uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

// The same checks the image control's graphics make when they load a file image.
bool IsBitmapImage(const std::string& b) {
  // 26 bytes are the 14-byte file header plus the smallest, 12-byte info header, so the size read
  // at offset 14 stays in bounds.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t header = Le32(b, 14);
  return header == 12 || (header >= 40 && b.size() >= 30);
}

bool IsIconImage(const std::string& b) {
  // A 6-byte header is followed by one 16-byte directory entry per image, so two images need at
  // least 38 bytes. The image data itself is not checked.
  return b.size() >= 6 + 16 && Le16(b, 0) == 0 && Le16(b, 2) == 1 && Le16(b, 4) != 0 &&
         b.size() >= 6 + 16u * Le16(b, 4);
}

bool ReadFlag(streaming::TReader& r) {
  const streaming::TValueType t = r.ReadValue();
  if (t == streaming::vaTrue) return true;
  if (t == streaming::vaFalse) return false;
  r.Error(r.Position() - 1, "Invalid property value");
}

}  // namespace

void TLanguagePicture::LoadBitmap(std::string bmp) {
  // Empty input skips the check because it stands for the empty bitmap; an empty icon is refused.
  if (!bmp.empty() && !IsBitmapImage(bmp)) throw rtl::EReadError("Bitmap image is not valid");
  FGraphicClass = "TBitmap";
  FGraphicBytes = std::move(bmp);
}

void TLanguagePicture::LoadIcon(std::string ico) {
  if (!IsIconImage(ico)) throw rtl::EReadError("Icon image is not valid");
  FGraphicClass = "TIcon";
  FGraphicBytes = std::move(ico);
}

void TLanguagePicture::ClearGraphic() {
  FGraphicClass.clear();
  FGraphicBytes.clear();
}

void TLanguagePicture::AssignGraphic(const TLanguagePicture& source) {
  if (&source == this) return;
  FGraphicClass = source.FGraphicClass;
  FGraphicBytes = source.FGraphicBytes;
}

void TLanguagePicture::Write(streaming::TWriter& w) const {
  w.WriteSignature();
  w.WriteStr("TImage");
  w.WriteStr("");
  w.WriteStr("Left");
  w.WriteInteger(Left);
  w.WriteStr("Top");
  w.WriteInteger(Top);
  w.WriteStr("Width");
  w.WriteInteger(Width);
  w.WriteStr("Height");
  w.WriteInteger(Height);
  if (!FGraphicClass.empty()) {
    // The length fits one byte because the class is only ever "TBitmap" or "TIcon". An empty
    // bitmap gives 07, the name and four zero bytes, 12 in all.
    std::string data(1, static_cast<char>(FGraphicClass.size()));
    data += FGraphicClass;
    if (FGraphicClass == "TBitmap") data += Le32Bytes(static_cast<std::uint32_t>(FGraphicBytes.size()));
    data += FGraphicBytes;
    w.WriteStr("Picture.Data");
    w.WriteBinary(data);
  }
  if (Transparent) {
    w.WriteStr("Transparent");
    w.WriteBoolean(true);
  }
  w.WriteListEnd();  // properties
  w.WriteListEnd();  // children
}

std::string TLanguagePicture::WriteToBytes() const {
  streaming::TMemoryStream s;
  {
    streaming::TWriter w(s);
    Write(w);
    // The writer buffers its output, so it must be flushed before the stream's bytes are taken.
    w.FlushBuffer();
  }
  return s.Bytes();
}

void TLanguagePicture::ReadGraphic(const std::string& data) {
  if (data.empty()) throw rtl::EReadError("Graphic class  not found");
  const std::size_t len = static_cast<unsigned char>(data[0]);
  if (data.size() < 1 + len) throw rtl::EReadError("Graphic class not found");
  const std::string name = data.substr(1, len);
  const std::string rest = data.substr(1 + len);
  if (rtl::SameText(name, "TBitmap")) {
    if (rest.size() < 4) throw rtl::EReadError("Bitmap image is not valid");
    const std::uint32_t n = Le32(rest, 0);
    // Subtracting from the size, which is at least 4 here, avoids the wrap that 4 + n could have
    // for a huge count. Bytes beyond n are ignored.
    if (rest.size() - 4 < n) throw rtl::EReadError("Bitmap image is not valid");
    LoadBitmap(rest.substr(4, n));
  } else if (rtl::SameText(name, "TIcon")) {
    LoadIcon(rest);
  } else {
    throw rtl::EReadError("Graphic class " + name + " not found");
  }
}

void TLanguagePicture::Read(streaming::TReader& r) {
  r.ReadSignature();
  // An optional prefix byte (inherited, child position, inline) may stand before the names.
  if ((r.PeekByte() & 0xF0) == 0xF0) {
    const int flags = r.ReadByte() & 0x0F;
    // The child position is read only to step over it; otherwise the class name would be read from
    // the wrong place.
    if (flags & 2) r.ReadInteger();
  }
  r.ReadStr();  // class name, not checked
  r.ReadStr();  // object name, not checked
  while (!r.EndOfList()) {
    const std::string name = r.ReadStr();
    if (rtl::SameText(name, "Left"))
      Left = r.ReadInteger();
    else if (rtl::SameText(name, "Top"))
      Top = r.ReadInteger();
    else if (rtl::SameText(name, "Width"))
      Width = r.ReadInteger();
    else if (rtl::SameText(name, "Height"))
      Height = r.ReadInteger();
    else if (rtl::SameText(name, "Transparent"))
      Transparent = ReadFlag(r);
    else if (rtl::SameText(name, "Picture.Data")) {
      if (r.NextValue() != streaming::vaBinary) r.Error(r.Position(), "Invalid property value");
      ReadGraphic(r.ReadBinary());
    } else {
      // The value must be consumed so that the next pass starts at a property name.
      r.SkipValue();
    }
  }
  r.ReadListEnd();
  // A flag has no child components.
  if (!r.EndOfList()) r.Error(r.Position(), "A picture record holds no components");
  r.ReadListEnd();
}

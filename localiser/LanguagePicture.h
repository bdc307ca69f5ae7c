#pragma once
// The picture of a dictionary column (its flag), kept as plain data so that the dictionary
// needs no window layer. A window that shows a flag makes an image control from it
// (WindowBindings.h).
//
// In the binary dictionary stream a picture is the record of a 32 x 32 image control as
// the form streams store one component: "TPF0", class "TImage", an empty name, the
// properties Left, Top, Width, Height, Picture.Data and (when on) Transparent, in that
// order, then 00 for the properties and 00 for the children. Picture.Data is the graphic's
// class name (a length byte and the name) and the graphic's data: for "TBitmap" a 4-byte
// byte count and a BMP file image (count 0 for an empty bitmap), for "TIcon" an ICO file
// image. The reader applies the record's properties over the defaults and skips properties
// of other names; the writer writes only the properties above.

#include <string>

namespace streaming {
class TReader;
class TWriter;
}  // namespace streaming

class TLanguagePicture {
 public:
  int Left = 0;
  int Top = 0;
  int Width = 32;
  int Height = 32;
  bool Transparent = false;

  // "TBitmap", "TIcon", or empty for a holder without a graphic. A new picture holds an
  // empty bitmap.
  const std::string& GraphicClass() const { return FGraphicClass; }
  // The BMP or ICO file image; empty for an empty bitmap.
  const std::string& GraphicBytes() const { return FGraphicBytes; }
  // An empty bytes string makes the empty bitmap. A file image that is not one of its
  // kind raises rtl::EReadError ("Bitmap image is not valid", "Icon image is not valid").
  void LoadBitmap(std::string bmp);
  void LoadIcon(std::string ico);
  void ClearGraphic();

  // The graphic of source becomes this picture's; the bounds stay.
  void AssignGraphic(const TLanguagePicture& source);

  // The record as described above, and the reading of one (errors of the value reader,
  // or rtl::EReadError for a graphic that cannot be read, propagate; properties read
  // before a failure stay applied).
  void Write(streaming::TWriter& writer) const;
  void Read(streaming::TReader& reader);
  std::string WriteToBytes() const;

  bool operator==(const TLanguagePicture&) const = default;

 private:
  void ReadGraphic(const std::string& data);

  std::string FGraphicClass = "TBitmap";
  std::string FGraphicBytes;
};

#pragma once
// Colours, fonts and pictures.
//
// TColor is the form file's integer: 0x00BBGGRR for a plain colour, 0x80000000 + n for the
// system colour n (clBtnFace, clWindow, ...). Text forms name colours, charsets and cursors
// by the identifiers below.
//
// Pictures keep the bytes of their file formats: TBitmap a BMP file image, TIcon an .ico
// file image. In form files a graphic is the binary property "Data": a bitmap's data is a
// 32-bit little-endian byte count followed by the BMP image (count 0: empty bitmap), an
// icon's data the .ico image. A picture's "Data" (Picture.Data) is the graphic's class name
// as a length byte and characters, then the graphic's data:
//   07 "TBitmap" 00 00 00 00     an empty bitmap

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/components/Events.h"
#include "platform/components/Persistent.h"
#include "platform/components/Sets.h"

namespace controls {

using components::TClass;
using components::TNotifyEvent;
using components::TObject;
using components::TPersistent;
using components::TSet;

using TColor = int32_t;
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clNone = 0x1FFFFFFF, clDefault = 0x20000000;
inline constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                        clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                        clMenu = clSystemColor | 4, clWindow = clSystemColor | 5,
                        clWindowFrame = clSystemColor | 6, clMenuText = clSystemColor | 7,
                        clWindowText = clSystemColor | 8, clCaptionText = clSystemColor | 9,
                        clActiveBorder = clSystemColor | 10, clInactiveBorder = clSystemColor | 11,
                        clAppWorkSpace = clSystemColor | 12, clHighlight = clSystemColor | 13,
                        clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                        clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                        clBtnText = clSystemColor | 18, clInactiveCaptionText = clSystemColor | 19,
                        clBtnHighlight = clSystemColor | 20, cl3DDkShadow = clSystemColor | 21,
                        cl3DLight = clSystemColor | 22, clInfoText = clSystemColor | 23,
                        clInfoBk = clSystemColor | 24;
// Identifier and value of every named colour, charset and cursor (for reflection).
const std::vector<std::pair<std::string, int64_t>>& ColorIdents();
const std::vector<std::pair<std::string, int64_t>>& CharsetIdents();
const std::vector<std::pair<std::string, int64_t>>& CursorIdents();

inline constexpr int ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, RUSSIAN_CHARSET = 204,
                     EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255;

using TCursor = int;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeAll = -22, crHourGlass = -11, crDrag = -12, crNoDrop = -13, crNo = -18,
                         crAppStart = -19, crHelp = -20, crHandPoint = -21;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
std::span<const std::string_view> EnumIdentifiers(TFontStyle);
using TFontStyles = TSet<TFontStyle>;

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

// Screen resolution the font sizes are converted with.
inline constexpr int ScreenPixelsPerInch = 96;

class TFont : public TPersistent {
  FW_CLASS(TFont)
 public:
  TFont() = default;
  int Charset() const { return charset_; }
  void SetCharset(int v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  // Height in pixels, negative for the character height without the internal leading.
  int Height() const { return height_; }
  void SetHeight(int v);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v);
  // Size in points: -Height * 72 / 96, rounded; setting it sets Height.
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);
  void Assign(const TPersistent* source) override;
  bool operator==(const TFont& o) const {
    return charset_ == o.charset_ && color_ == o.color_ && height_ == o.height_ && name_ == o.name_ &&
           style_ == o.style_;
  }

  TNotifyEvent OnChange;

 private:
  void changed() { OnChange(this); }
  int charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  int height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontStyles style_;
};

// A picture format. Data is streamed by ReadData/WriteData (the "Data" property).
class TGraphic : public TPersistent {
  FW_CLASS(TGraphic)
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The file image (BMP, ICO).
  virtual void LoadFromStream(streaming::TStream& stream) = 0;
  virtual void SaveToStream(streaming::TStream& stream) const = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // The form-file form of the data.
  virtual void ReadData(streaming::TStream& stream) = 0;
  virtual void WriteData(streaming::TStream& stream) const = 0;
  void DefineProperties(components::TFiler& filer) override;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  TNotifyEvent OnChange;
};

// A BMP image. Width and height come from its header; LoadFromStream raises rtl::EReadError
// "Bitmap image is not valid" for bytes that are no BMP image.
class TBitmap : public TGraphic {
  FW_CLASS(TBitmap)
 public:
  bool Empty() const override { return bytes_.empty(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromStream(streaming::TStream& stream) override;
  void SaveToStream(streaming::TStream& stream) const override;
  void ReadData(streaming::TStream& stream) override;
  void WriteData(streaming::TStream& stream) const override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent* source) override;
  void LoadFromBytes(std::string bytes);
  const std::string& Bytes() const { return bytes_; }
  void Clear();

 private:
  std::string bytes_;
  int width_ = 0;
  int height_ = 0;
};

// An icon file image; raises rtl::EReadError "Icon image is not valid" for other bytes.
class TIcon : public TGraphic {
  FW_CLASS(TIcon)
 public:
  bool Empty() const override { return bytes_.empty(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Bits per pixel of the first image (4 for a 16-colour icon).
  int BitCount() const { return bitCount_; }
  void LoadFromStream(streaming::TStream& stream) override;
  void SaveToStream(streaming::TStream& stream) const override;
  void ReadData(streaming::TStream& stream) override;
  void WriteData(streaming::TStream& stream) const override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent* source) override;
  void LoadFromBytes(std::string bytes);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
};

// Holds one graphic (or none) and streams it as "Data" with its class name.
class TPicture : public TPersistent {
  FW_CLASS(TPicture)
 public:
  TPicture() = default;
  TGraphic* Graphic() const { return graphic_.get(); }
  // A copy of graphic (nullptr: no graphic).
  void SetGraphic(const TGraphic* graphic);
  // The graphic as a bitmap or an icon; an empty one replaces any other graphic first.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  void Assign(const TPersistent* source) override;
  void DefineProperties(components::TFiler& filer) override;
  void ReadData(streaming::TStream& stream);
  void WriteData(streaming::TStream& stream) const;

  TNotifyEvent OnChange;

 private:
  void changed() { OnChange(this); }
  void take(std::unique_ptr<TGraphic> graphic);
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace controls

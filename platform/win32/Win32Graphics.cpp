/*
 * Converts between picture files held as byte strings and GDI objects, and supplies background
 * brushes. Reading starts with a check of the bytes: SplitBmp yields pointers into the caller's
 * string for both bitmap functions, and IcoSize tests the header before IconFromIco picks an
 * image. Writing goes the other way: IconImage turns one icon into a 32-bit image with its mask,
 * and IcoFromIcons puts a directory in front of such images. Numbers in both formats are
 * little-endian and pass through the small Read and Put helpers.
 */
#include "platform/win32/Win32Graphics.h"

#include <cstring>
#include <map>
#include <vector>

namespace win32backend {

namespace {

// Starts with the highest byte, so the bytes 28 00 00 00 give 40. The cast to unsigned char
// prevents sign extension of bytes from 0x80 up. The caller has to make sure that four bytes exist
// at the position.
uint32_t Read32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}
uint16_t Read16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Writes the low byte first and drops anything above 16 bits; Put32 relies on that order for its
// two halves.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The header and the pixels of a .bmp file, checked to lie inside it.
bool SplitBmp(const std::string& bytes, const BITMAPINFO*& info, const void*& bits) {
  // The file header takes 14 bytes and the bitmap header follows it directly. Both must be there
  // before any field is read.
  if (bytes.size() < 14 + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t offset = Read32(bytes, 10);
  const uint32_t headerSize = Read32(bytes, 14);
  if (headerSize < sizeof(BITMAPINFOHEADER) || offset >= bytes.size() || offset < 14 + headerSize)
    return false;
  info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
  const LONG width = info->bmiHeader.biWidth;
  // A negative height marks rows stored from the top down; the size checks need its magnitude.
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  const int bpp = info->bmiHeader.biBitCount;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || bpp == 0 || bpp > 32) return false;
  if (info->bmiHeader.biCompression == BI_RGB) {
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, which round up to 8 units of
    // 4 bytes, so 32 bytes. The arithmetic is in 64 bits so that the product with the height
    // cannot wrap.
    const uint64_t stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
    if (offset + stride * static_cast<uint64_t>(height) > bytes.size()) return false;
  }
  // Both results point into the string, so they hold only while it lives unchanged.
  bits = bytes.data() + offset;
  return true;
}

}  // namespace

// The screen's device context decides the pixel format of the bitmap.
HBITMAP BitmapFromBmp(const std::string& bytes, int* width, int* height) {
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
  if (!SplitBmp(bytes, info, bits)) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (width) *width = info->bmiHeader.biWidth;
  // Reported as a positive number even for a bitmap stored from the top down.
  if (height) *height = std::abs(info->bmiHeader.biHeight);
  return bitmap;
}

bool DrawBmp(HDC dc, const std::string& bytes, const RECT& into) {
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
  if (!SplitBmp(bytes, info, bits)) return false;
  const int w = info->bmiHeader.biWidth;
  const int h = std::abs(info->bmiHeader.biHeight);
  // HALFTONE averages source pixels when shrinking, where the default mode would drop them.
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, into.left, into.top, into.right - into.left, into.bottom - into.top, 0, 0, w, h, bits,
                info, DIB_RGB_COLORS, SRCCOPY);
  return true;
}

bool IcoSize(const std::string& bytes, int& width, int& height) {
  // ICONDIR (6 bytes), then 16-byte entries: width, height, ..., size at 8, offset at 12.
  if (bytes.size() < 22 || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 1 || Read16(bytes, 4) == 0)
    return false;
  width = static_cast<unsigned char>(bytes[6]);
  height = static_cast<unsigned char>(bytes[7]);
  // The size is held in one byte, so 256 is written as 0.
  if (width == 0) width = 256;
  if (height == 0) height = 256;
  return true;
}

HICON IconFromIco(const std::string& bytes, int width, int height) {
  int w = 0, h = 0;
  if (!IcoSize(bytes, w, h)) return nullptr;
  const int count = Read16(bytes, 4);
  // The whole directory must be present before the loop below reads its entries.
  if (bytes.size() < 6 + 16 * static_cast<size_t>(count)) return nullptr;
  // The entry to draw from.
  int chosen = 0, chosenSize = w;
  if (width > 0) {
    int best = -1, bestSize = 0, largest = 0, largestSize = 0;
    for (int i = 0; i < count; ++i) {
      int size = static_cast<unsigned char>(bytes[6 + 16 * static_cast<size_t>(i)]);
      if (size == 0) size = 256;
      // For a width of 24 among images of 16, 32 and 48, the 32 is chosen; for 64 none is large
      // enough and the 48 is used. Only widths are compared, and of equal ones the first wins.
      if (size >= width && (best < 0 || size < bestSize)) best = i, bestSize = size;
      if (size > largestSize) largest = i, largestSize = size;
    }
    chosen = best >= 0 ? best : largest;
    chosenSize = best >= 0 ? bestSize : largestSize;
  } else {
    // Without a requested width the given height is ignored too, and the first image keeps its own
    // size.
    width = w;
    height = h;
  }
  (void)chosenSize;
  const size_t entry = 6 + 16 * static_cast<size_t>(chosen);
  const uint32_t size = Read32(bytes, entry + 8);
  const uint32_t offset = Read32(bytes, entry + 12);
  // The offset is tested first, so the subtraction cannot wrap; adding offset and size in 32 bits
  // could. 40 bytes is the length of the bitmap header.
  if (offset >= bytes.size() || size > bytes.size() - offset || size < 40) return nullptr;
  std::vector<BYTE> image(bytes.begin() + offset, bytes.begin() + offset + size);
  return CreateIconFromResourceEx(image.data(), size, TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
}

namespace {

// One image of an icon as the .ico file holds it: the header, the colour pixels bottom-up
// (alpha from the mask where the icon has none), the mask. Empty when the system gives no
// colour bitmap.
std::string IconImage(HICON icon, int& w, int& h) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {};
  std::string out;
  BITMAP bm{};
  // GetIconInfo makes new bitmaps that belong to the caller, hence the DeleteObject calls at the
  // end on every path past this point.
  HBITMAP colour = info.hbmColor;
  HBITMAP mask = info.hbmMask;
  if (colour && GetObjectW(colour, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight;
    HDC screen = GetDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as the file holds them
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::string pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
    // GetDIBits returns the number of rows copied; fewer than all of them counts as failure.
    const bool gotColour =
        GetDIBits(screen, colour, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS) == h;
    // The mask, one bit a pixel, rows padded to 32 bits.
    struct {
      BITMAPINFOHEADER header;
      // A one-bit image has two palette entries and GetDIBits fills in both, while a plain
      // BITMAPINFO has room for one.
      RGBQUAD colours[2];
    } mi{};
    mi.header = bi.bmiHeader;
    mi.header.biBitCount = 1;
    const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    std::string maskBits(maskStride * static_cast<size_t>(h), '\0');
    const bool gotMask = mask && GetDIBits(screen, mask, 0, static_cast<UINT>(h), maskBits.data(),
                                           reinterpret_cast<BITMAPINFO*>(&mi), DIB_RGB_COLORS) == h;
    ReleaseDC(nullptr, screen);
    // The directory entry has one byte for each dimension, so nothing above 256 can be stored.
    if (gotColour && w > 0 && h > 0 && w <= 256 && h <= 256) {
      bool anyAlpha = false;
      for (size_t i = 3; i < pixels.size(); i += 4) anyAlpha = anyAlpha || pixels[i] != 0;
      // An icon with alpha 0 throughout carries no alpha of its own and would come out invisible;
      // its mask supplies the values.
      if (!anyAlpha && gotMask) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // A set mask bit means transparent, and the leftmost pixel is the highest bit. Pixel
            // 10 is in byte 1, shifted right by 5.
            const bool transparent =
                (static_cast<unsigned char>(
                     maskBits[static_cast<size_t>(y) * maskStride + static_cast<size_t>(x / 8)]) >>
                 (7 - x % 8)) &
                1;
            pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                transparent ? '\0' : static_cast<char>(0xFF);
          }
      }
      // A mask of zeros marks no pixel as transparent and leaves the matter to the alpha values.
      if (!gotMask) maskBits.assign(maskBits.size(), '\0');
      Put32(out, 40);
      Put32(out, static_cast<uint32_t>(w));
      Put32(out, static_cast<uint32_t>(h) * 2);  // the colour image and the mask
      Put16(out, 1);
      Put16(out, 32);
      Put32(out, BI_RGB);
      // Covers pixels and mask without the header: 4096 + 128 = 4224 bytes for an icon of 32 by
      // 32.
      Put32(out, static_cast<uint32_t>(pixels.size() + maskBits.size()));
      Put32(out, 0);
      Put32(out, 0);
      Put32(out, 0);
      Put32(out, 0);
      out += pixels;
      out += maskBits;
    }
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return out;
}

}  // namespace

std::string IcoFromIcons(const std::vector<HICON>& icons) {
  struct Image {
    int w = 0, h = 0;
    std::string bytes;
  };
  std::vector<Image> images;
  for (HICON icon : icons) {
    Image image;
    image.bytes = IconImage(icon, image.w, image.h);
    if (image.bytes.empty()) {
      // A failure of the first icon gives up the whole file, because readers take the first image
      // as its designed size; later failures just leave that image out.
      if (images.empty()) return {};
      continue;
    }
    images.push_back(std::move(image));
  }
  if (images.empty()) return {};
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  // Image data begins after the complete directory. With two images the first is at 6 + 32 = 38,
  // the second at 38 plus the length of the first.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const Image& image : images) {
    out += static_cast<char>(image.w == 256 ? 0 : image.w);
    out += static_cast<char>(image.h == 256 ? 0 : image.h);
    out += '\0';  // colours in a palette: none
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, static_cast<uint32_t>(image.bytes.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.bytes.size());
  }
  // Must keep the order of the directory loop, or the offsets written there would point at the
  // wrong images.
  for (const Image& image : images) out += image.bytes;
  return out;
}

HBRUSH BrushOf(controls::TColor color) {
  static std::map<controls::TColor, HBRUSH> brushes;
  // System colours use the system's own brush, which must not be deleted and so stays out of the
  // cache.
  if (color & controls::clSystemColor) return GetSysColorBrush(color & 0xFF);
  // A new entry starts as null, so a brush that could not be created is tried again at the next
  // call. The map has no lock.
  HBRUSH& brush = brushes[color];
  if (!brush) brush = CreateSolidBrush(ColorRef(color));
  return brush;
}

}  // namespace win32backend

#pragma once
// The tags of the component stream's values and the x87 80-bit float they may carry.
//
// A tagged value is one tag byte followed by its payload, all numbers little-endian:
//
//   00 Null (also ends a list)        0B Set: names (length byte, bytes) until an empty name
//   01 List: values until a 00        0C LString: uint32 length, bytes
//   02/03/04 Int8/Int16/Int32         0D Nil
//   05 Extended: 10 bytes, x87 80-bit 0E Collection: items until 00; an item is an optional
//   06 String: length byte, bytes          tagged integer (its index), 01, properties, 00
//   07 Ident: length byte, bytes      0F Single: 4 bytes IEEE
//   08 False, 09 True                 10 Currency: int64, the value times 10000
//   0A Binary: uint32 length, bytes   11 Date: 8 bytes IEEE double
//   12 WString: uint32 count of UTF-16 units, 2 bytes each
//   13 Int64: 8 bytes signed          14 UTF8String: uint32 length, bytes
//   15 Double: 8 bytes IEEE

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace streaming {

enum TValueType : std::uint8_t {
  vaNull = 0x00,
  vaList = 0x01,
  vaInt8 = 0x02,
  vaInt16 = 0x03,
  vaInt32 = 0x04,
  vaExtended = 0x05,
  vaString = 0x06,
  vaIdent = 0x07,
  vaFalse = 0x08,
  vaTrue = 0x09,
  vaBinary = 0x0A,
  vaSet = 0x0B,
  vaLString = 0x0C,
  vaNil = 0x0D,
  vaCollection = 0x0E,
  vaSingle = 0x0F,
  vaCurrency = 0x10,
  vaDate = 0x11,
  vaWString = 0x12,
  vaInt64 = 0x13,
  vaUTF8String = 0x14,
  vaDouble = 0x15,
};
constexpr std::uint8_t vaLast = vaDouble;

// "Int16", "WString", ... for messages; "tag 0x3F" style text for unknown bytes is made by the caller.
const char* ValueTypeName(TValueType type);

// The Extended payload is kept in a long double, which on the x86 targets we build for is the
// x87 format itself, so reading and writing it is a plain copy of the ten significant bytes.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit format");

inline long double LoadExtended(const unsigned char* bytes) {
  long double v = 0;
  std::memcpy(&v, bytes, 10);
  return v;
}

inline void StoreExtended(long double v, unsigned char* bytes) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &v, sizeof v);
  std::memcpy(bytes, raw, 10);
}

// False for the bit patterns an x87 unit treats as invalid (unnormals, pseudo-NaN,
// pseudo-infinity, pseudo-denormals): no text form can hold them.
inline bool IsCanonicalExtended(const unsigned char* bytes) {
  unsigned exponent = (bytes[9] & 0x7Fu) << 8 | bytes[8];
  bool integerBit = (bytes[7] & 0x80u) != 0;
  return exponent == 0 ? !integerBit : integerBit;
}

}  // namespace streaming

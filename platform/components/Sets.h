#pragma once
// Sets of enumeration values (the component library's "set of" types), kept as a bit mask,
// and the identifier lists that name an enumeration's values in form files.
//
// An enumeration makes its identifiers known by a function found through argument-dependent
// lookup in its own namespace:
//     enum TAlign { alNone, alTop };
//     inline std::span<const std::string_view> EnumIdentifiers(TAlign) { ... }
// so reflection and the form reader can turn `alTop` into 1 and back.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace components {

template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= bit(e);
  }
  static constexpr TSet FromMask(uint64_t mask) {
    TSet s;
    s.bits_ = mask;
    return s;
  }
  constexpr uint64_t Mask() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E e) {
    bits_ |= bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    bits_ &= ~bit(e);
    return *this;
  }
  constexpr TSet operator+(TSet o) const { return FromMask(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromMask(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromMask(bits_ & o.bits_); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint64_t bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t bits_ = 0;
};

}  // namespace components

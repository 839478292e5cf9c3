#pragma once
// A 128-bit identifier as media types name their major types, subtypes and
// format blocks, with the byte order of the platform structure: Data1..Data3
// little-endian, Data4 as stored.
#include "base/FourCC.h"

#include <array>
#include <cstdint>

namespace tavrin::media {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  constexpr bool IsNull() const { return *this == Guid{}; }
  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

// The identifier the platform forms from a four-character code (or a wave
// format tag): XXXXXXXX-0000-0010-8000-00AA00389B71.
constexpr Guid FourCCGuid(FourCC code) {
  return Guid{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr Guid GUID_NULL{};

}  // namespace tavrin::media

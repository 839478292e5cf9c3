#pragma once
// The fixed header structures of AVI files (AVI 1.0 with the OpenDML 1.02
// extensions), read from and written to little-endian bytes field by field:
// no packed structs, so the layout never depends on the compiler.
#include "avi/RiffCursor.h"
#include "base/FourCC.h"

#include <cstdint>
#include <span>

namespace tavrin::avi {

inline constexpr FourCC kAvi = MakeFourCC('A', 'V', 'I', ' ');
inline constexpr FourCC kAvix = MakeFourCC('A', 'V', 'I', 'X');
inline constexpr FourCC kOdml = MakeFourCC('o', 'd', 'm', 'l');
inline constexpr FourCC kDmlh = MakeFourCC('d', 'm', 'l', 'h');
inline constexpr FourCC kIdx1 = MakeFourCC('i', 'd', 'x', '1');
inline constexpr FourCC kInfo = MakeFourCC('I', 'N', 'F', 'O');
inline constexpr FourCC kJunk = MakeFourCC('J', 'U', 'N', 'K');
inline constexpr FourCC kRec = MakeFourCC('r', 'e', 'c', ' ');
inline constexpr FourCC kDvsd = MakeFourCC('d', 'v', 's', 'd');

// idx1 entry flags (AVIINDEXENTRY.dwFlags).
inline constexpr std::uint32_t kAviifList = 0x01;  // the entry names a "rec " list, not a sample
inline constexpr std::uint32_t kAviifKeyFrame = 0x10;

// OpenDML index chunks ("indx", "ix##"): bIndexType of their 24-byte head,
// and the top bit of a standard index entry's dwSize, set for a frame that
// is not a key frame.
inline constexpr std::size_t kOdmlIndexHeadSize = 24;
inline constexpr std::uint8_t kIndexOfIndexes = 0x00;
inline constexpr std::uint8_t kIndexOfChunks = 0x01;
inline constexpr std::uint32_t kOdmlNotKeyFrame = 0x80000000u;

inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
inline void PutLe64(std::uint8_t* p, std::uint64_t v) {
  PutLe32(p, std::uint32_t(v));
  PutLe32(p + 4, std::uint32_t(v >> 32));
}

// avih: AVIMAINHEADER without its chunk header.
struct AviMainHeader {
  static constexpr std::size_t kSize = 56;
  std::uint32_t microSecPerFrame = 0;
  std::uint32_t maxBytesPerSec = 0;
  std::uint32_t paddingGranularity = 0;
  std::uint32_t flags = 0;
  std::uint32_t totalFrames = 0;  // frames of the first RIFF form only (OpenDML: dmlh has the total)
  std::uint32_t initialFrames = 0;
  std::uint32_t streams = 0;
  std::uint32_t suggestedBufferSize = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  static AviMainHeader Parse(std::span<const std::uint8_t, kSize> b);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

inline constexpr std::uint32_t kAvifHasIndex = 0x10;
inline constexpr std::uint32_t kAvifIsInterleaved = 0x100;
inline constexpr std::uint32_t kAvifTrustCkType = 0x800;

// strh: AVISTREAMHEADER without its chunk header.
struct AviStreamHeader {
  static constexpr std::size_t kSize = 56;
  FourCC type = 0;
  FourCC handler = 0;
  std::uint32_t flags = 0;
  std::uint16_t priority = 0;
  std::uint16_t language = 0;
  std::uint32_t initialFrames = 0;
  std::uint32_t scale = 0;
  std::uint32_t rate = 0;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t suggestedBufferSize = 0;
  std::uint32_t quality = 0;
  std::uint32_t sampleSize = 0;
  std::int16_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;

  static AviStreamHeader Parse(std::span<const std::uint8_t, kSize> b);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

// strf of a video stream: BITMAPINFOHEADER.
struct BitmapInfoHeader {
  static constexpr std::size_t kSize = 40;
  std::uint32_t size = kSize;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  FourCC compression = 0;
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;

  static BitmapInfoHeader Parse(std::span<const std::uint8_t, kSize> b);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

// strf of an audio stream: WAVEFORMATEX (the 16-byte PCMWAVEFORMAT of older
// files parses too, with cbSize 0).
struct WaveFormatEx {
  static constexpr std::size_t kSize = 18;
  static constexpr std::uint16_t kPcm = 1;
  std::uint16_t formatTag = kPcm;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t cbSize = 0;

  // `b` holds at least 16 bytes.
  static WaveFormatEx Parse(std::span<const std::uint8_t> b);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

// DVINFO: the AAUX and VAUX source and control packs (PC1..PC4 of each) of a
// DV stream, as the strf of an "iavs" stream and after the BITMAPINFOHEADER of
// a type 2 "vids" stream.
struct DvInfo {
  static constexpr std::size_t kSize = 32;
  std::uint32_t aauxSrc = 0;
  std::uint32_t aauxCtl = 0;
  std::uint32_t aauxSrc1 = 0;
  std::uint32_t aauxCtl1 = 0;
  std::uint32_t vauxSrc = 0;
  std::uint32_t vauxCtl = 0;
  std::uint32_t reserved0 = 0;
  std::uint32_t reserved1 = 0;

  static DvInfo Parse(std::span<const std::uint8_t, kSize> b);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

}  // namespace tavrin::avi

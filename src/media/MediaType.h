#pragma once
// What flows over one connection: major type (video, audio, interleaved DV,
// byte stream), subtype (dvsd, RGB24, PCM...), and a format block whose bytes
// are laid out as the platform's VIDEOINFOHEADER, WAVEFORMATEX or DVINFO.
// A type with a null major type, subtype or format type is partial: it
// matches any value there (connecting with one fixes only what it names).
#include "avi/AviStructs.h"
#include "dv/DvSystem.h"
#include "media/Guid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrin::media {

inline constexpr Guid MEDIATYPE_Video = FourCCGuid(MakeFourCC('v', 'i', 'd', 's'));
inline constexpr Guid MEDIATYPE_Audio = FourCCGuid(MakeFourCC('a', 'u', 'd', 's'));
inline constexpr Guid MEDIATYPE_Interleaved = FourCCGuid(MakeFourCC('i', 'a', 'v', 's'));
inline constexpr Guid MEDIATYPE_Stream{0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

inline constexpr Guid MEDIASUBTYPE_dvsd = FourCCGuid(MakeFourCC('d', 'v', 's', 'd'));
inline constexpr Guid MEDIASUBTYPE_PCM = FourCCGuid(avi::WaveFormatEx::kPcm);
inline constexpr Guid MEDIASUBTYPE_RGB565{0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_RGB555{0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_RGB24{0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_RGB32{0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_Avi{0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_WAVE{0xE436EB8B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr Guid MEDIASUBTYPE_YUY2 = FourCCGuid(MakeFourCC('Y', 'U', 'Y', '2'));
inline constexpr Guid MEDIASUBTYPE_UYVY = FourCCGuid(MakeFourCC('U', 'Y', 'V', 'Y'));
inline constexpr Guid MEDIASUBTYPE_I420 = FourCCGuid(MakeFourCC('I', '4', '2', '0'));
// Planar 4:1:1, what NTSC DV pictures are made of.
inline constexpr Guid MEDIASUBTYPE_Y41B = FourCCGuid(MakeFourCC('Y', '4', '1', 'B'));

inline constexpr Guid FORMAT_None{0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr Guid FORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid FORMAT_WaveFormatEx{0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr Guid FORMAT_DvInfo{0x05589F84, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// VIDEOINFOHEADER: source and target rectangles (left, top, right, bottom),
// bit rate, bit error rate, AvgTimePerFrame in 100-ns units, then the
// BITMAPINFOHEADER. Bytes of the format block past these 88 (a DVINFO after a
// DV bitmap header, codec data) belong to the bitmap header.
struct VideoInfoHeader {
  static constexpr std::size_t kSize = 48 + avi::BitmapInfoHeader::kSize;
  std::array<std::int32_t, 4> source{};
  std::array<std::int32_t, 4> target{};
  std::uint32_t bitRate = 0;
  std::uint32_t bitErrorRate = 0;
  std::int64_t avgTimePerFrame = 0;
  avi::BitmapInfoHeader bmi;

  // None when the block is shorter than kSize.
  static std::optional<VideoInfoHeader> Parse(std::span<const std::uint8_t> block);
  void Write(std::span<std::uint8_t, kSize> b) const;
};

struct MediaType {
  Guid majorType;
  Guid subtype;
  Guid formatType;
  bool fixedSizeSamples = false;
  bool temporalCompression = false;
  std::uint32_t sampleSize = 0;  // bytes of every sample when fixedSizeSamples
  std::vector<std::uint8_t> format;

  // A type that names only its major type (a partial type).
  static MediaType Major(const Guid& major);

  bool IsPartial() const { return majorType.IsNull() || subtype.IsNull() || formatType.IsNull(); }
  // True when every identifier this type names equals that of `full`; the
  // format bytes are compared only when both have a format type and this
  // one has format bytes.
  bool Matches(const MediaType& full) const;

  std::optional<VideoInfoHeader> VideoInfo() const;
  std::optional<avi::WaveFormatEx> WaveFormat() const;
  // The DVINFO of an interleaved type, or the one after the bitmap header of
  // a DV video type.
  std::optional<avi::DvInfo> DvInfo() const;

  friend bool operator==(const MediaType&, const MediaType&) = default;
};

// Types the standard stages produce.
MediaType VideoInfoType(const Guid& subtype, const VideoInfoHeader& header,
                        std::span<const std::uint8_t> extra = {});
MediaType DvVideoType(DvSystem system, const std::optional<avi::DvInfo>& info);
MediaType DvInterleavedType(DvSystem system, const avi::DvInfo& info);
// A bottom-up picture of 24-bit (or 32-bit) RGB.
MediaType RgbVideoType(const Guid& subtype, int width, int height, std::int64_t avgTimePerFrame);
MediaType PcmAudioType(std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample);
// Any audio given by its WAVEFORMATEX bytes (extra bytes kept).
MediaType WaveAudioType(std::span<const std::uint8_t> waveFormat);

// The DV system of a DV video or interleaved type: from its picture height,
// else from its frame duration; none when neither says.
std::optional<DvSystem> DvSystemOfType(const MediaType& type);
// Frame duration of a system in 100-ns units (400000, 333667).
std::int64_t DvFrameDuration(DvSystem system);

}  // namespace tavrin::media

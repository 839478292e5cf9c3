/*
 * Converts the fixed AVI header structures between their little-endian byte layout and struct
 * fields, one field at a time at fixed byte offsets. Each Parse takes exactly kSize bytes, except
 * WaveFormatEx::Parse, which also accepts the 16-byte PCM form. Each Write fills exactly kSize
 * bytes, including bytes the structs do not keep. Signed fields pass through their unsigned bit
 * patterns both ways, so a Parse followed by a Write gives back every kept field unchanged.
 */
#include "avi/AviStructs.h"

namespace tavrin::avi {

AviMainHeader AviMainHeader::Parse(std::span<const std::uint8_t, kSize> b) {
  const std::uint8_t* p = b.data();
  AviMainHeader h;
  h.microSecPerFrame = Le32(p);
  h.maxBytesPerSec = Le32(p + 4);
  h.paddingGranularity = Le32(p + 8);
  h.flags = Le32(p + 12);
  h.totalFrames = Le32(p + 16);
  h.initialFrames = Le32(p + 20);
  h.streams = Le32(p + 24);
  h.suggestedBufferSize = Le32(p + 28);
  h.width = Le32(p + 32);
  h.height = Le32(p + 36);
  return h;
}

void AviMainHeader::Write(std::span<std::uint8_t, kSize> b) const {
  std::uint8_t* p = b.data();
  // The 56 bytes are 14 32-bit words: the ten kept fields in stored order, then four reserved
  // words. These are always written as zero, so reserved bytes read from a file are not carried
  // back.
  const std::uint32_t fields[] = {microSecPerFrame, maxBytesPerSec, paddingGranularity, flags,  totalFrames,
                                  initialFrames,    streams,        suggestedBufferSize, width, height,
                                  0,                0,              0,                   0};
  for (std::size_t i = 0; i < 14; ++i) PutLe32(p + 4 * i, fields[i]);
}

AviStreamHeader AviStreamHeader::Parse(std::span<const std::uint8_t, kSize> b) {
  const std::uint8_t* p = b.data();
  AviStreamHeader h;
  h.type = Le32(p);
  h.handler = Le32(p + 4);
  h.flags = Le32(p + 8);
  h.priority = Le16(p + 12);
  h.language = Le16(p + 14);
  h.initialFrames = Le32(p + 16);
  h.scale = Le32(p + 20);
  h.rate = Le32(p + 24);
  h.start = Le32(p + 28);
  h.length = Le32(p + 32);
  h.suggestedBufferSize = Le32(p + 36);
  h.quality = Le32(p + 40);
  h.sampleSize = Le32(p + 44);
  // The frame rectangle is stored as signed 16-bit values. Casting the unsigned read keeps the
  // two's complement bits, so 0xFFFF becomes -1.
  h.frameLeft = std::int16_t(Le16(p + 48));
  h.frameTop = std::int16_t(Le16(p + 50));
  h.frameRight = std::int16_t(Le16(p + 52));
  h.frameBottom = std::int16_t(Le16(p + 54));
  return h;
}

void AviStreamHeader::Write(std::span<std::uint8_t, kSize> b) const {
  std::uint8_t* p = b.data();
  PutLe32(p, type);
  PutLe32(p + 4, handler);
  PutLe32(p + 8, flags);
  PutLe16(p + 12, priority);
  PutLe16(p + 14, language);
  PutLe32(p + 16, initialFrames);
  PutLe32(p + 20, scale);
  PutLe32(p + 24, rate);
  PutLe32(p + 28, start);
  PutLe32(p + 32, length);
  PutLe32(p + 36, suggestedBufferSize);
  PutLe32(p + 40, quality);
  PutLe32(p + 44, sampleSize);
  // Casting back to unsigned restores the same bits, so -1 is stored as 0xFFFF again.
  PutLe16(p + 48, std::uint16_t(frameLeft));
  PutLe16(p + 50, std::uint16_t(frameTop));
  PutLe16(p + 52, std::uint16_t(frameRight));
  PutLe16(p + 54, std::uint16_t(frameBottom));
}

BitmapInfoHeader BitmapInfoHeader::Parse(std::span<const std::uint8_t, kSize> b) {
  const std::uint8_t* p = b.data();
  BitmapInfoHeader h;
  h.size = Le32(p);
  // Width and height are signed, so a negative height keeps its sign: 0xFFFFFF10 reads as -240.
  h.width = std::int32_t(Le32(p + 4));
  h.height = std::int32_t(Le32(p + 8));
  h.planes = Le16(p + 12);
  h.bitCount = Le16(p + 14);
  h.compression = Le32(p + 16);
  h.sizeImage = Le32(p + 20);
  h.xPelsPerMeter = std::int32_t(Le32(p + 24));
  h.yPelsPerMeter = std::int32_t(Le32(p + 28));
  h.clrUsed = Le32(p + 32);
  h.clrImportant = Le32(p + 36);
  return h;
}

void BitmapInfoHeader::Write(std::span<std::uint8_t, kSize> b) const {
  std::uint8_t* p = b.data();
  PutLe32(p, size);
  PutLe32(p + 4, std::uint32_t(width));
  PutLe32(p + 8, std::uint32_t(height));
  PutLe16(p + 12, planes);
  PutLe16(p + 14, bitCount);
  PutLe32(p + 16, compression);
  PutLe32(p + 20, sizeImage);
  PutLe32(p + 24, std::uint32_t(xPelsPerMeter));
  PutLe32(p + 28, std::uint32_t(yPelsPerMeter));
  PutLe32(p + 32, clrUsed);
  PutLe32(p + 36, clrImportant);
}

WaveFormatEx WaveFormatEx::Parse(std::span<const std::uint8_t> b) {
  const std::uint8_t* p = b.data();
  WaveFormatEx w;
  w.formatTag = Le16(p);
  w.channels = Le16(p + 2);
  w.samplesPerSec = Le32(p + 4);
  w.avgBytesPerSec = Le32(p + 8);
  w.blockAlign = Le16(p + 12);
  w.bitsPerSample = Le16(p + 14);
  // Bytes 0 to 15 are read whatever the span's size, so the caller must pass at least 16. cbSize
  // exists only in the 18-byte form; a 16-byte PCMWAVEFORMAT gives 0.
  w.cbSize = b.size() >= kSize ? Le16(p + 16) : 0;
  return w;
}

// Always writes the full 18-byte form with cbSize, even for a format parsed from 16 bytes.
void WaveFormatEx::Write(std::span<std::uint8_t, kSize> b) const {
  std::uint8_t* p = b.data();
  PutLe16(p, formatTag);
  PutLe16(p + 2, channels);
  PutLe32(p + 4, samplesPerSec);
  PutLe32(p + 8, avgBytesPerSec);
  PutLe16(p + 12, blockAlign);
  PutLe16(p + 14, bitsPerSample);
  PutLe16(p + 16, cbSize);
}

DvInfo DvInfo::Parse(std::span<const std::uint8_t, kSize> b) {
  const std::uint8_t* p = b.data();
  // The braced initialiser fills members in declaration order. That order matches the eight stored
  // words, from aauxSrc first to reserved1 last.
  return DvInfo{Le32(p),      Le32(p + 4),  Le32(p + 8),  Le32(p + 12),
                Le32(p + 16), Le32(p + 20), Le32(p + 24), Le32(p + 28)};
}

void DvInfo::Write(std::span<std::uint8_t, kSize> b) const {
  const std::uint32_t fields[] = {aauxSrc, aauxCtl, aauxSrc1, aauxCtl1, vauxSrc, vauxCtl, reserved0, reserved1};
  for (std::size_t i = 0; i < 8; ++i) PutLe32(b.data() + 4 * i, fields[i]);
}

}  // namespace tavrin::avi

#pragma once
// The streams of the two DV layouts in AVI files, and of PCM sound, described
// for AviWriter::AddStream:
//   type 1   one "iavs"/"dvsd" stream of whole DV frames (sound inside them),
//            its format the DVINFO;
//   type 2   a "vids"/"dvsd" stream of the same frames, its format a
//            BITMAPINFOHEADER followed by the DVINFO as camcorder captures
//            carry it, beside one or two PCM "auds" streams.
#include "avi/AviStructs.h"
#include "dv/DvSystem.h"
#include "avi/AviWriter.h"

#include <cstdint>
#include <span>

namespace tavrin {

AviStreamSpec DvType1Stream(DvSystem system, const avi::DvInfo& info);
AviStreamSpec DvType2VideoStream(DvSystem system, const avi::DvInfo& info);
// 16-bit (or 8-bit) PCM; one stream unit is one block of all channels.
AviStreamSpec PcmAudioStream(std::uint32_t sampleRate, std::uint16_t channels, std::uint16_t bitsPerSample = 16);

// The DVINFO of a stream whose first frame this is: the AAUX SOURCE and
// SOURCE CONTROL packs of each half of the frame (each audio channel pair)
// and the VAUX SOURCE and SOURCE CONTROL packs, PC1..PC4 of each as one
// little-endian value. A pack the frame lacks reads as 0xFFFFFFFF, the
// bytes of an empty pack.
avi::DvInfo DvInfoFromFrame(std::span<const std::uint8_t> frame);

}  // namespace tavrin

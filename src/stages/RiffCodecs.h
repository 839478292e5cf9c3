#pragma once
// Which libavcodec codec a stream of an AVI file needs, from its RIFF tag:
// the FourCC of a video stream's bitmap header, the format tag of a sound
// stream's WAVEFORMATEX. The tables are FFmpeg's, so any codec FFmpeg
// decodes from AVI files is found.
#include "base/FourCC.h"

#include <cstdint>

namespace tavrin::media {

// The AVCodecID, or 0 (AV_CODEC_ID_NONE) when unknown.
int VideoCodecForFourCC(FourCC fourcc);
int AudioCodecForTag(std::uint16_t formatTag);

}  // namespace tavrin::media

/*
 * Maps a RIFF video FourCC or audio format tag to an FFmpeg codec id using libavformat's RIFF tag
 * tables; the null entry ends the table list.
 */
#include "media/RiffCodecs.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tavrin::media {

int VideoCodecForFourCC(FourCC fourcc) {
  const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
  return int(av_codec_get_id(tables, fourcc));
}

int AudioCodecForTag(std::uint16_t formatTag) {
  const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
  return int(av_codec_get_id(tables, formatTag));
}

}  // namespace tavrin::media

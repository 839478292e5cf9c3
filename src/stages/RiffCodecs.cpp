#include "stages/RiffCodecs.h"

#include <dlfcn.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
}

namespace tavrin::media {
namespace {

struct RiffTables {
  const AVCodecTag* video[2] = {nullptr, nullptr};
  const AVCodecTag* audio[2] = {nullptr, nullptr};
  decltype(&av_codec_get_id) codecForTag = nullptr;
};

// libavformat, opened on the first lookup and kept: the tables live in it.
// Without it no codec is known, and a stream that needs a decoder gets none.
const RiffTables& Tables() {
  static const RiffTables tables = [] {
    RiffTables t;
    void* lib = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return t;
    const auto video = reinterpret_cast<decltype(&avformat_get_riff_video_tags)>(dlsym(lib, "avformat_get_riff_video_tags"));
    const auto audio = reinterpret_cast<decltype(&avformat_get_riff_audio_tags)>(dlsym(lib, "avformat_get_riff_audio_tags"));
    const auto codecForTag = reinterpret_cast<decltype(&av_codec_get_id)>(dlsym(lib, "av_codec_get_id"));
    if (!video || !audio || !codecForTag) return t;
    t.video[0] = video();
    t.audio[0] = audio();
    t.codecForTag = codecForTag;
    return t;
  }();
  return tables;
}

}  // namespace

int VideoCodecForFourCC(FourCC fourcc) {
  const RiffTables& t = Tables();
  return t.codecForTag ? int(t.codecForTag(t.video, fourcc)) : 0;
}

int AudioCodecForTag(std::uint16_t formatTag) {
  const RiffTables& t = Tables();
  return t.codecForTag ? int(t.codecForTag(t.audio, formatTag)) : 0;
}

}  // namespace tavrin::media

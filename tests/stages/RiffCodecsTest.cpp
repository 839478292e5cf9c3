// The codec lookup by RIFF tag, which opens libavformat itself, answers as
// libavformat does when linked.
#include "base/FourCC.h"
#include "stages/RiffCodecs.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tavrin::media {
namespace {

TEST(RiffCodecsTest, AnswersAsLinkedLibavformat) {
  // av_codec_get_id walks a list of tag tables that ends with a null pointer, hence the trailing
  // nullptr.
  const AVCodecTag* const video[] = {avformat_get_riff_video_tags(), nullptr};
  const AVCodecTag* const audio[] = {avformat_get_riff_audio_tags(), nullptr};
  // The tags include both letter cases of one code and one tag expected to match nothing, so
  // lookups that differ only by case or by a missing entry are compared too.
  for (const FourCC tag : {MakeFourCC('d', 'v', 's', 'd'), MakeFourCC('D', 'V', 'S', 'D'),
                           MakeFourCC('d', 'v', 'h', 'd'), MakeFourCC('C', 'D', 'V', 'C'),
                           MakeFourCC('M', 'J', 'P', 'G'), MakeFourCC('x', 'v', 'i', 'd'),
                           MakeFourCC('z', 'q', '#', '!')})
    EXPECT_EQ(VideoCodecForFourCC(tag), int(av_codec_get_id(video, tag))) << qPrintable(FourCCToText(tag));
  for (const std::uint16_t tag : {0x0001, 0x0003, 0x0055, 0x2000, 0xFFFD})
    EXPECT_EQ(AudioCodecForTag(tag), int(av_codec_get_id(audio, tag))) << tag;

  // Fixed expectations as well, so the test also fails if both sides agree on the wrong answer.
  EXPECT_EQ(VideoCodecForFourCC(MakeFourCC('d', 'v', 's', 'd')), int(AV_CODEC_ID_DVVIDEO));
  EXPECT_EQ(AudioCodecForTag(1), int(AV_CODEC_ID_PCM_S16LE));
  EXPECT_EQ(VideoCodecForFourCC(MakeFourCC('z', 'q', '#', '!')), int(AV_CODEC_ID_NONE));
}

}  // namespace
}  // namespace tavrin::media

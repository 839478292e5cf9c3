/*
 * Splits each DV frame's sound into interleaved 16-bit stereo buffers. FirstSound sets the format
 * and track count from the first frame that reads cleanly. A FrameSound built from that decodes
 * frames one by one into buffers it owns, and Track views them until the next Decode overwrites
 * them.
 */
#include "exports/ExportSound.h"

#include "avi/AviReader.h"

#include <algorithm>

namespace tavrin::exports {

std::optional<SoundTracks> FirstSound(AviReader& reader, int stream) {
  const std::int64_t count = reader.SampleCount(stream);
  for (std::int64_t i = 0; i < count; ++i) {
    const DvAudioFrame sound = ReadDvAudioFormat(reader.ViewSample(stream, i));
    if (sound.status != DvAudioStatus::Ok) continue;
    // Four channels make two stereo tracks; any other count makes one.
    return SoundTracks{sound.format, sound.format.channels == 4 ? 2 : 1};
  }
  return std::nullopt;
}

FrameSound::FrameSound(const SoundTracks& tracks) : tracks_(tracks), decoded_(DvAudioMaxValues()) {
  for (auto& s : stereo_) s.resize(DvAudioMaxValues());
}

std::uint32_t FrameSound::Decode(std::span<const std::uint8_t> frame, DvSystem system, std::uint64_t frameIndex) {
  const DvAudioFrame got = DecodeDvAudio(frame, decoded_);
  const DvAudioFormat& want = tracks_.format;
  // A frame that fails to read, or differs in rate or channels from the first sound frame, becomes
  // silence of the length expected at this frame index.
  if (got.status != DvAudioStatus::Ok || got.format.sampleRate != want.sampleRate ||
      got.format.channels != want.channels) {
    const std::uint32_t samples = DvAudioFrameSamples(system, want, frameIndex).value_or(0);
    for (int t = 0; t < tracks_.tracks; ++t) std::fill_n(stereo_[t].begin(), samples * 2, std::int16_t(0));
    return samples;
  }
  const std::uint32_t channels = got.format.channels;
  for (std::uint32_t i = 0; i < got.samples; ++i)
    for (int t = 0; t < tracks_.tracks; ++t) {
      // With four channels, sample 1 of track 1 takes decoded_[6] and decoded_[7].
      stereo_[t][2 * i] = decoded_[i * channels + 2 * t];
      stereo_[t][2 * i + 1] = decoded_[i * channels + 2 * t + 1];
    }
  return got.samples;
}

std::span<const std::int16_t> FrameSound::Track(int t, std::uint32_t samples) const {
  return std::span<const std::int16_t>(stereo_[t]).first(samples * 2);
}

}  // namespace tavrin::exports

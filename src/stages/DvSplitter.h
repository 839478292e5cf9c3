#pragma once
// Splits an interleaved DV stream ("iavs") into DV video and PCM sound. Pins:
// "Input" first, then the outputs once the input is connected: the video
// ("DVVidOut0", the frames as they come) and one 16-bit stereo output per
// channel pair the frames carry ("AudOut00", and "AudOut01" for the third
// and fourth channels of 12-bit sound). The sound format is read from the
// first frame when the stage up the stream can show it, else from the
// stream's DVINFO.
//
// Each frame's sound is taken out of it before the frame goes on, and is
// delivered after it with the frame's times. A frame without readable sound
// of that format gives silence of the length it should have had; a sample
// that is no DV frame goes to the video output untouched.
#include "dv/DvAudio.h"
#include "media/Filter.h"

#include <vector>

namespace tavrin::media {

class DvSplitter final : public Filter {
 public:
  DvSplitter();

  HRESULT Pause() override;

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  void BreakPinConnect(Pin& pin) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  HRESULT DeliverSound(const MediaSample& frame, const DvAudioFrame& decoded);
  MediaType OutputType(const Pin& pin) const;

  DvSystem system_ = DvSystem::System625_50;
  std::optional<avi::DvInfo> info_;
  std::optional<DvAudioFormat> sound_;
  OutputPin* video_ = nullptr;
  std::vector<OutputPin*> audio_;
  std::vector<std::int16_t> pcm_;  // one frame, all channels
  std::uint64_t frames_ = 0;        // DV frames since the start or the last flush
  std::int64_t soundSamples_ = 0;   // per channel, for the media times
};

}  // namespace tavrin::media

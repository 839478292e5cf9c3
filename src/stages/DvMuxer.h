#pragma once
// Puts DV video and up to two PCM sound streams into interleaved DV frames.
// Pins: the video input "Video" first; after each input is connected a new
// free input is added ("Audio 1", then "Audio 2") just before the output
// ("Output"), which stays the last pin.
//
// The first sound input may be 16-bit stereo at 48, 44.1 or 32 kHz; a second
// one is taken only when both are at 32 kHz, and the frames then carry four
// 12-bit channels. Each frame gets the sound samples of its span (the count
// DV prescribes for the frame's number) and goes out with the video frame's
// times. Video frames wait in a queue until their sound has come; sound that
// ends early is made up with silence. A sample that is no DV frame goes out
// untouched. Without sound inputs the frames pass as they are.
#include "dv/DvAudio.h"
#include "media/Filter.h"

#include <span>
#include <vector>

namespace tavrin::media {

class DvMuxer final : public Filter {
 public:
  DvMuxer();

  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;
  HRESULT CompletePinConnect(Pin& pin, Pin& peer) override;
  HRESULT ReceiveSample(InputPin& pin, MediaSample& sample) override;
  HRESULT PinEndOfStream(InputPin& pin) override;
  void PinEndFlush(InputPin& pin) override;

 private:
  // A frame waiting for its sound: already in the output buffer it will
  // leave in, so that it is copied once; kept in `bytes` only while the
  // output is not connected. The newest frame of a source that only lends
  // its frames (a mapped file) is held as it came: when it already carries
  // the very sound it is given (the same samples in the same format), it
  // goes out itself, never copied, with the packs its camera wrote.
  struct QueuedFrame {
    SampleRef source;
    SampleRef out;
    std::vector<std::uint8_t> bytes;
    std::int32_t length = 0;
    std::span<std::uint8_t> Bytes() {
      return {out ? out->GetPointer() : bytes.data(), std::size_t(length)};
    }
    std::span<const std::uint8_t> Frame() {
      return source ? std::span<const std::uint8_t>(source->GetPointer(), std::size_t(length)) : Bytes();
    }
    std::int64_t start = 0, stop = 0, mediaStart = 0, mediaStop = 0;
    bool timed = false, mediaTimed = false, discontinuity = false;
  };
  struct Sound {
    InputPin* pin = nullptr;
    std::vector<std::int16_t> pcm;  // interleaved stereo, from `head` on
    std::size_t head = 0;
    bool ended = false;
    std::size_t Available() const { return (pcm.size() - head) / 2; }
  };
  int InputIndex(const Pin& pin) const;
  // The sound inputs that are connected, in input order (kept in
  // `connected_`, so that no frame allocates).
  const std::vector<Sound*>& ConnectedSound();
  // Sends the frames whose sound is there; `force` sends all.
  HRESULT Emit(bool force);
  HRESULT EmitFrame(QueuedFrame& frame);
  // Copies a held frame into its output buffer.
  HRESULT Materialize(QueuedFrame& frame);
  // Puts the sound into a frame: into a held frame only when the frame does
  // not carry it already.
  DvAudioStatus PutSound(QueuedFrame& frame, std::span<const std::int16_t> pcm);
  void Reset();

  std::vector<InputPin*> inputs_;  // video, audio 1, audio 2
  OutputPin* output_ = nullptr;
  std::vector<QueuedFrame> queue_;  // ring of frames waiting for their sound
  std::size_t queueHead_ = 0, queued_ = 0;
  Sound sound_[2];
  DvAudioFormat format_;
  bool formatKnown_ = false;
  bool videoEnded_ = false;
  bool endSent_ = false;
  std::uint64_t frameIndex_ = 0;
  std::vector<std::int16_t> framePcm_;
  std::vector<std::int16_t> carried_;  // the sound a held frame carries
  std::vector<Sound*> connected_;
};

}  // namespace tavrin::media

#pragma once
// Turns a stream of uncompressed sound into a WAV file: passes the bytes
// through unchanged, stamps each output sample with the byte offset at which
// the file writer down the stream puts it (after room for the header), and
// at stop seeks that writer's byte stream back to 0 and writes the RIFF/WAVE
// header with the sizes counted. A run stopped early thus still leaves a
// valid WAV file of the part written.
//
// Pins "In" (any type with a wave-format block) and "Out" (a byte stream of
// WAVE subtype only).
#include "media/TransformFilter.h"

#include <cstdint>
#include <vector>

namespace tavrin::filters {

class Tdv_WaveDest final : public media::TransformFilter {
 public:
  Tdv_WaveDest();

  media::Guid ClassId() const override;

  media::HRESULT CheckInputType(const media::MediaType& type) override;
  media::HRESULT CheckTransform(const media::MediaType& in, const media::MediaType& out) override;
  media::HRESULT GetMediaType(int position, media::MediaType* type) override;
  media::HRESULT DecideBufferSize(media::SampleAllocator& allocator, media::AllocatorProperties* request) override;
  media::HRESULT Transform(media::MediaSample& in, media::MediaSample& out) override;
  media::HRESULT StartStreaming() override;
  // Writes the header; its failure is what Stop reports.
  media::HRESULT StopStreaming() override;
  media::HRESULT Receive(media::MediaSample& sample) override;
  media::HRESULT Stop() override;
  media::HRESULT CheckPinType(media::Pin& pin, const media::MediaType& type) override;

  // Bytes of sound passed in this run, and where the sound starts.
  std::uint32_t DataSize() const { return dataSize_; }
  std::uint32_t HeaderSize() const { return headerSize_; }

 private:
  std::uint32_t headerSize_ = 0;
  std::uint32_t dataSize_ = 0;
  std::vector<std::uint8_t> header_;
  media::HRESULT headerResult_ = media::S_OK;
};

}  // namespace tavrin::filters

#pragma once
// The coders of the MP4 export, which cannot carry DV: each DV picture
// decoded, deinterlaced by the program's own deinterlacer and encoded to
// H.264 (libx264, its shape kept through the sample aspect); the sound
// encoded to AAC. Packets go to the caller in the coder's time base.
#include "dv/DvSystem.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

struct AVPacket;
struct AVStream;

namespace tavrin::exports {

using PacketSink = std::function<bool(AVPacket* packet)>;

class H264Coder {
 public:
  H264Coder();
  ~H264Coder();
  H264Coder(const H264Coder&) = delete;
  H264Coder& operator=(const H264Coder&) = delete;

  // Opens the DV decoder, the converters and the encoder and gives `stream`
  // the encoder's parameters. Empty, or why it could not.
  QString Open(DvSystem system, bool wide, AVStream* stream);
  // The export's frame `n`; a false sink ends the run. False when a coder
  // failed (ErrorText says why) or the sink refused.
  bool Encode(std::span<const std::uint8_t> frame, std::int64_t n, const PacketSink& sink);
  bool Finish(const PacketSink& sink);
  // The packets' time base: one frame.
  int TimeBaseNum() const;
  int TimeBaseDen() const;
  const QString& ErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class AacCoder {
 public:
  AacCoder();
  ~AacCoder();
  AacCoder(const AacCoder&) = delete;
  AacCoder& operator=(const AacCoder&) = delete;

  // Stereo at `rate`; packets in 1/rate.
  QString Open(int rate, AVStream* stream);
  // Interleaved 16-bit stereo, `samples` per channel.
  bool Push(const std::int16_t* stereo, int samples, const PacketSink& sink);
  bool Finish(const PacketSink& sink);
  const QString& ErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::exports

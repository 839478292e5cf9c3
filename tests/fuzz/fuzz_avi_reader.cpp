// The AVI reader over arbitrary bytes: open, list the streams, tell the DV
// ones, read the samples (a bounded number per stream) and ask for times and
// seek positions.
#include "avi/AviDvStream.h"
#include "avi/AviReader.h"
#include "base/ByteSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  AviReader reader;
  const AviReadError error = reader.Open(
      std::make_unique<tavrin::MemorySource>(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
  if (error) return 0;
  constexpr std::int64_t kMaxSamplesPerStream = 4096;
  std::vector<std::uint8_t> buffer;
  for (const AviStreamInfo& stream : reader.Streams()) {
    const int s = stream.number;
    (void)tavrin::FindDvStream(reader, s);
    buffer.resize(std::min<std::size_t>(reader.MaxSampleSize(s), std::size_t(1) << 20));
    const std::int64_t count = std::min(reader.SampleCount(s), kMaxSamplesPerStream);
    for (std::int64_t n = 0; n < count; ++n) {
      const AviSampleRead r = reader.ReadSample(s, n, buffer);
      if (r.error && r.error.code != AviReadErrc::BufferTooSmall) __builtin_trap();  // the index was checked at opening
      const AviSampleTime t = reader.SampleTime(s, n);
      (void)reader.SampleAtTime(s, t.start);
    }
    (void)reader.StreamDuration(s);
    (void)reader.SampleAtFrame(s, reader.FrameCount() / 2);
    (void)reader.SampleAtTime(s, reader.StreamDuration(s) / 2);
  }
  (void)reader.DeclaredVideoCodec();
  (void)reader.InfoText(tavrin::MakeFourCC('I', 'S', 'F', 'T'));
  return 0;
}

// avi_remux --to 1|2 IN OUT
//
// Rewrites a DV AVI file in the other layout through the program's AVI
// reader and writer, for bench/remux.sh to time against cp and ffmpeg:
//   --to 2   type 1 in: each interleaved frame is written as DV video and its
//            sound, taken out of the frame, as 16-bit PCM (two streams for
//            the four channels of 32 kHz 12-bit sound);
//   --to 1   type 2 in: the sound of the first PCM stream is put into the
//            frames, which are written as one interleaved stream.
// One buffer per stream, allocated once; every sample is read straight into
// it and copied once more, into the writer's buffer.
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/IoError.h"
#include "dv/DvAudio.h"
#include "avi/AviReader.h"
#include "avi/AviWriter.h"
#include "avi/AviWriterDv.h"

namespace {

using namespace tavrin;

static_assert(std::endian::native == std::endian::little, "PCM samples are handed over as stored");

int Fail(const QString& text) {
  std::fprintf(stderr, "avi_remux: %s\n", qPrintable(text));
  return 1;
}

std::span<const std::uint8_t> AsBytes(std::span<const std::int16_t> pcm) {
  return {reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size_bytes()};
}

// Reads one sample into `buffer`; false (with a message) when it cannot.
bool Read(AviReader& reader, int stream, std::int64_t n, std::span<std::uint8_t> buffer, std::size_t* size) {
  const AviSampleRead r = reader.ReadSample(stream, n, buffer);
  if (r.error) {
    Fail(r.error.text);
    return false;
  }
  *size = std::size_t(r.size);
  return true;
}

int ToType2(AviReader& reader, const QString& out) {
  const int video = reader.VideoStream();
  std::vector<std::uint8_t> frame(reader.MaxSampleSize(video));
  std::size_t size = 0;
  if (reader.SampleCount(video) == 0 || !Read(reader, video, 0, frame, &size)) return Fail("no frame to read");
  const std::optional<DvSystem> system = DvSystemForFrameSize(size);
  if (!system) return Fail("the first frame is no DV frame");
  const auto first = std::span<const std::uint8_t>(frame.data(), size);
  const DvAudioFrame sound = ReadDvAudioFormat(first);
  const bool hasSound = sound.status == DvAudioStatus::Ok;
  const std::uint32_t channels = hasSound ? sound.format.channels : 0;

  AviWriter writer(out);
  const auto& dvInfo = reader.Streams()[std::size_t(video)].dvInfo;
  writer.AddStream(DvType2VideoStream(*system, dvInfo ? *dvInfo : DvInfoFromFrame(first)));
  for (std::uint32_t pair = 0; pair < channels / 2; ++pair)
    writer.AddStream(PcmAudioStream(sound.format.sampleRate, 2));

  std::vector<std::int16_t> pcm(DvAudioMaxValues());
  std::vector<std::int16_t> pairs(DvAudioMaxValues());
  for (std::int64_t n = 0; n < reader.SampleCount(video); ++n) {
    if (!Read(reader, video, n, frame, &size)) return 1;
    const auto bytes = std::span<const std::uint8_t>(frame.data(), size);
    writer.WriteSample(0, bytes);
    if (channels == 0) continue;
    DvAudioFrame got = DecodeDvAudio(bytes, pcm);
    if (got.status != DvAudioStatus::Ok || got.format.channels != channels) {
      // A frame without readable sound keeps its place in time as silence.
      got.samples = DvAudioFrameSamples(*system, sound.format, std::uint64_t(n)).value_or(0);
      std::fill_n(pcm.begin(), got.samples * channels, std::int16_t(0));
    }
    if (channels == 2) {
      writer.WriteSample(1, AsBytes(std::span(pcm).first(got.samples * 2)));
      continue;
    }
    // Four channels: 1 and 2 in the first stream, 3 and 4 in the second.
    for (std::uint32_t pair = 0; pair < 2; ++pair) {
      for (std::uint32_t i = 0; i < got.samples; ++i) {
        pairs[2 * i] = pcm[4 * i + 2 * pair];
        pairs[2 * i + 1] = pcm[4 * i + 2 * pair + 1];
      }
      writer.WriteSample(int(1 + pair), AsBytes(std::span(pairs).first(got.samples * 2)));
    }
  }
  writer.Close();
  return 0;
}

int ToType1(AviReader& reader, const QString& out) {
  const int video = reader.VideoStream();
  int audio = -1;
  for (std::size_t s = 0; s < reader.Streams().size() && audio < 0; ++s) {
    const auto& wave = reader.Streams()[s].waveFormat;
    if (wave && wave->formatTag == avi::WaveFormatEx::kPcm && wave->bitsPerSample == 16 && wave->channels == 2)
      audio = int(s);
  }
  std::vector<std::uint8_t> frame(reader.MaxSampleSize(video));
  std::size_t size = 0;
  if (reader.SampleCount(video) == 0 || !Read(reader, video, 0, frame, &size)) return Fail("no frame to read");
  const std::optional<DvSystem> system = DvSystemForFrameSize(size);
  if (!system) return Fail("the first frame is no DV frame");

  DvAudioFormat format;
  if (audio >= 0) {
    format.sampleRate = reader.Streams()[std::size_t(audio)].waveFormat->samplesPerSec;
    const DvAudioFrame inFrame = ReadDvAudioFormat(std::span<const std::uint8_t>(frame.data(), size));
    format.locked = inFrame.status == DvAudioStatus::Ok && inFrame.format.locked;
  }
  AviWriter writer(out);
  const auto& dvInfo = reader.Streams()[std::size_t(video)].dvInfo;
  writer.AddStream(DvType1Stream(*system, dvInfo ? *dvInfo : DvInfoFromFrame({frame.data(), size})));

  // The sound waits in a queue of whole chunks until frames take it.
  const std::size_t chunkValues = audio >= 0 ? reader.MaxSampleSize(audio) / 2 : 0;
  std::vector<std::int16_t> queue(chunkValues + DvAudioMaxValues());
  std::size_t head = 0, tail = 0;
  std::int64_t nextChunk = 0;
  for (std::int64_t n = 0; n < reader.SampleCount(video); ++n) {
    if (!Read(reader, video, n, frame, &size)) return 1;
    const auto bytes = std::span<std::uint8_t>(frame.data(), size);
    if (audio >= 0) {
      const std::optional<std::uint32_t> samples = DvAudioFrameSamples(*system, format, std::uint64_t(n));
      if (!samples) return Fail("the sound has a rate DV does not carry");
      const std::size_t need = *samples * 2;
      while (tail - head < need && nextChunk < reader.SampleCount(audio)) {
        std::memmove(queue.data(), queue.data() + head, (tail - head) * 2);
        tail -= head;
        head = 0;
        std::size_t got = 0;
        const auto room = std::span(reinterpret_cast<std::uint8_t*>(queue.data() + tail), chunkValues * 2);
        if (!Read(reader, audio, nextChunk++, room, &got)) return 1;
        tail += got / 2;
      }
      if (tail - head < need) {  // the sound ended before the picture
        std::fill(queue.begin() + std::ptrdiff_t(tail), queue.begin() + std::ptrdiff_t(head + need), std::int16_t(0));
        tail = head + need;
      }
      if (EncodeDvAudio(bytes, format, std::span(queue).subspan(head, need)) != DvAudioStatus::Ok)
        return Fail(QStringLiteral("frame %1 cannot take the sound").arg(n));
      head += need;
    }
    writer.WriteSample(0, bytes);
  }
  writer.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "--to") != 0 ||
      (std::strcmp(argv[2], "1") != 0 && std::strcmp(argv[2], "2") != 0)) {
    std::fprintf(stderr, "usage: avi_remux --to 1|2 IN.avi OUT.avi\n");
    return 2;
  }
  const QString in = QString::fromLocal8Bit(argv[3]);
  const QString out = QString::fromLocal8Bit(argv[4]);
  try {
    AviReader reader;
    if (const AviReadError error = reader.Open(in)) return Fail(error.text);
    const int video = reader.VideoStream();
    if (video < 0) return Fail("the file has no video stream");
    const bool interleaved = reader.Streams()[std::size_t(video)].Type() == avi::kIavs;
    if (argv[2][0] == '2') return interleaved ? ToType2(reader, out) : Fail("the file is not type 1");
    return interleaved ? Fail("the file is not type 2") : ToType1(reader, out);
  } catch (const IoError& e) {
    return Fail(e.Text());
  }
}

#include "avi/DvContainers.h"

#include "base/ByteSource.h"
#include "dv/DvFrame.h"
#include "ffmpeg/FfmpegLibs.h"


#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace tavrin {
namespace {

using Head = std::array<std::uint8_t, kDvFrameHeadSize>;

const char* SystemName(DvSystem system) { return system == DvSystem::System525_60 ? "525/60" : "625/50"; }

// The system named by the frame head at `offset`, none where the source has
// no frame head there.
std::optional<DvSystem> HeadSystemAt(ByteSource& source, std::int64_t offset) {
  Head head;
  if (offset < 0 || source.ReadAt(offset, head.data(), std::int64_t(head.size())) != std::int64_t(head.size()))
    return std::nullopt;
  return DvFrameHeadSystem(head);
}

// libavformat reads the file through the reader's own source, so that a
// file and bytes in memory (the fuzzer's) go the same way. A read error of
// the source is kept and thrown again once libavformat has returned.
struct SourceIo {
  ByteSource* source = nullptr;
  std::int64_t pos = 0;
  std::exception_ptr failure;

  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* io = static_cast<SourceIo*>(opaque);
    std::int64_t got = 0;
    try {
      got = io->source->ReadAt(io->pos, buffer, size);
    } catch (...) {
      io->failure = std::current_exception();
      return AVERROR(EIO);
    }
    if (got <= 0) return AVERROR_EOF;
    io->pos += got;
    return int(got);
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* io = static_cast<SourceIo*>(opaque);
    const std::int64_t size = io->source->Size();
    std::int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = io->pos + offset; break;
      case SEEK_END: to = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    io->pos = to;
    return to;
  }
};

// The demuxer over a source, closed with everything it allocated.
class Demuxer {
 public:
  Demuxer(const media::FfmpegLibs& lib, ByteSource& source) : lib_(lib) { io_.source = &source; }
  ~Demuxer() {
    if (packet_) lib_.av_packet_free(&packet_);
    if (context_) lib_.avformat_close_input(&context_);
    if (avio_) {
      lib_.av_free(avio_->buffer);  // libavformat may have replaced the one it was given
      lib_.avio_context_free(&avio_);
    }
  }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // Opens the source as `formatName`; the text of libavformat's failure, or empty.
  QString Open(const char* formatName) {
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(lib_.av_malloc(kBufferSize));
    if (!buffer) return QStringLiteral("out of memory");
    avio_ = lib_.avio_alloc_context(buffer, kBufferSize, 0, &io_, &SourceIo::Read, nullptr, &SourceIo::Seek);
    if (!avio_) {
      lib_.av_free(buffer);
      return QStringLiteral("out of memory");
    }
    context_ = lib_.avformat_alloc_context();
    packet_ = lib_.av_packet_alloc();
    if (!context_ || !packet_) return QStringLiteral("out of memory");
    context_->pb = avio_;
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure libavformat frees the context and clears the pointer.
    const int rc = lib_.avformat_open_input(&context_, nullptr, lib_.av_find_input_format(formatName), nullptr);
    RethrowReadError();
    return rc < 0 ? ErrorText(rc) : QString();
  }

  QString ErrorText(int rc) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lib_.av_strerror(rc, text, sizeof text);
    return QString::fromUtf8(text);
  }

  void RethrowReadError() {
    if (io_.failure) std::rethrow_exception(std::exchange(io_.failure, nullptr));
  }

  AVFormatContext* Context() const { return context_; }
  AVPacket* Packet() const { return packet_; }

 private:
  const media::FfmpegLibs& lib_;
  SourceIo io_;
  AVIOContext* avio_ = nullptr;
  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
};

// Where the frame of a Matroska block starts: libavformat gives the place of
// the block's payload, which opens with the track number (an EBML number of
// 1 to 8 bytes, its length told by the leading zeros of its first byte),
// a 16-bit timecode and a flags byte. -1 when that cannot be read.
std::int64_t MkvFrameOffset(ByteSource& source, std::int64_t blockPos) {
  std::uint8_t first = 0;
  if (blockPos < 0 || source.ReadAt(blockPos, &first, 1) != 1 || first == 0) return -1;
  constexpr int kTimecodeAndFlags = 3;
  return blockPos + std::countl_zero(first) + 1 + kTimecodeAndFlags;
}

}  // namespace

QString ContainerName(AviContainer container) {
  switch (container) {
    case AviContainer::None: return {};
    case AviContainer::Avi: return QStringLiteral("AVI");
    case AviContainer::RawDv: return QStringLiteral("raw DV");
    case AviContainer::Mov: return QStringLiteral("MOV");
    case AviContainer::Mkv: return QStringLiteral("MKV");
  }
  return {};
}

AviContainer SniffDvContainer(ByteSource& source) {
  std::uint8_t b[12] = {};
  if (source.ReadAt(0, b, sizeof b) < 8) return AviContainer::None;
  if (b[0] == 0x1A && b[1] == 0x45 && b[2] == 0xDF && b[3] == 0xA3) return AviContainer::Mkv;
  // The first box of a QuickTime or ISO file: a 32-bit size, then its type.
  static constexpr const char* kFirstBoxes[] = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
  for (const char* box : kFirstBoxes)
    if (std::memcmp(b + 4, box, 4) == 0) return AviContainer::Mov;
  return HeadSystemAt(source, 0) ? AviContainer::RawDv : AviContainer::None;
}

AviReadError ScanRawDv(ByteSource& source, DvFrameList* out) {
  *out = {};
  const std::int64_t size = source.Size();
  std::optional<DvSystem> system;
  std::int64_t pos = 0;
  const auto stop = [out](std::int64_t at, const QString& text) {
    out->warnings.push_back({AviReadErrc::BadFrame, at, text});
  };
  while (pos < size) {
    if (size - pos < std::int64_t(kDvFrameHeadSize)) {
      stop(pos, QStringLiteral("the file ends %1 bytes after the last whole frame, at byte %2: a frame cut short, "
                               "not counted")
                    .arg(size - pos)
                    .arg(pos));
      break;
    }
    const std::optional<DvSystem> found = HeadSystemAt(source, pos);
    if (!found) {
      stop(pos, QStringLiteral("no DV frame starts at byte %1; the %2 bytes from there are not read")
                    .arg(pos)
                    .arg(size - pos));
      break;
    }
    if (system && *found != *system) {
      stop(pos, QStringLiteral("the frame at byte %1 is %2 DV after %3 frames; the frames from there are not read")
                    .arg(pos)
                    .arg(QLatin1String(SystemName(*found)))
                    .arg(QLatin1String(SystemName(*system))));
      break;
    }
    const std::int64_t frameSize = std::int64_t(DvSystemFacts(*found).frameSize);
    if (size - pos < frameSize) {
      stop(pos, QStringLiteral("the last frame, at byte %1, is cut short: %2 of its %3 bytes; it is not counted")
                    .arg(pos)
                    .arg(size - pos)
                    .arg(frameSize));
      break;
    }
    if (!system) {
      system = found;
      out->frames.reserve(std::size_t(size / frameSize));
    }
    out->frames.push_back({pos, 0, std::uint32_t(frameSize), true});
    pos += frameSize;
  }
  if (out->frames.empty()) {
    AviReadError error{AviReadErrc::NoDv, 0, QStringLiteral("the file holds no whole DV frame")};
    if (!out->warnings.empty()) error.text += QStringLiteral(": ") + out->warnings.front().text;
    out->warnings.clear();
    return error;
  }
  out->system = *system;
  return {};
}

namespace {

// Whether the container's entries are DV frames: each must be a frame of the
// first one's system, its head where the entry says. Entries from the first
// one that is not are dropped with a warning; an error when that is the first.
AviReadError CheckContainerFrames(ByteSource& source, AviContainer container, DvFrameList* out) {
  const QString name = ContainerName(container);
  std::optional<DvSystem> system;
  for (std::size_t i = 0; i < out->frames.size(); ++i) {
    const AviIndexEntry& e = out->frames[i];
    const std::optional<DvSystem> found = HeadSystemAt(source, e.offset);
    QString why;
    if (!found)
      why = QStringLiteral("frame %1 of the %2 DV track, at byte %3, is no DV frame").arg(i).arg(name).arg(e.offset);
    else if (system && *found != *system)
      why = QStringLiteral("frame %1 of the %2 DV track, at byte %3, is %4 DV after %5 frames")
                .arg(i)
                .arg(name)
                .arg(e.offset)
                .arg(QLatin1String(SystemName(*found)))
                .arg(QLatin1String(SystemName(*system)));
    else if (e.size != DvSystemFacts(*found).frameSize || source.Size() - e.offset < std::int64_t(e.size))
      why = QStringLiteral("frame %1 of the %2 DV track, at byte %3, has %4 bytes where a %5 DV frame has %6%7")
                .arg(i)
                .arg(name)
                .arg(e.offset)
                .arg(e.size)
                .arg(QLatin1String(SystemName(*found)))
                .arg(DvSystemFacts(*found).frameSize)
                .arg(source.Size() - e.offset < std::int64_t(e.size) ? QStringLiteral(", or the file ends in it")
                                                                     : QString());
    if (!why.isEmpty()) {
      if (i == 0) {
        out->frames.clear();
        return {AviReadErrc::NoDv, e.offset, why};
      }
      out->warnings.push_back(
          {AviReadErrc::BadFrame, e.offset, why + QStringLiteral("; the frames from there are not read")});
      out->frames.resize(i);
      break;
    }
    system = found;
  }
  if (!system) return {AviReadErrc::NoDv, 0, QStringLiteral("the %1 DV track holds no frame").arg(name)};
  out->system = *system;
  return {};
}

}  // namespace

AviReadError IndexDvTrack(ByteSource& source, AviContainer container, DvFrameList* out) {
  *out = {};
  const QString name = ContainerName(container);
  if (container != AviContainer::Mov && container != AviContainer::Mkv)
    return {AviReadErrc::NoDv, -1, QStringLiteral("not a MOV or MKV file")};
  const media::FfmpegLibs& lib = media::Ff();
  if (!lib.missing.empty())
    return {AviReadErrc::NoDv, -1,
            QStringLiteral("FFmpeg's libavformat, which reads %1 files, cannot be used: %2").arg(name, QString::fromStdString(lib.missing))};
  Demuxer demuxer(lib, source);
  const QString failure = demuxer.Open(container == AviContainer::Mkv ? "matroska" : "mov");
  if (!failure.isEmpty())
    return {AviReadErrc::NoDv, -1, QStringLiteral("the %1 file cannot be read: %2").arg(name, failure)};
  AVFormatContext* const ic = demuxer.Context();
  int track = -1;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    if (track < 0 && ic->streams[i]->codecpar->codec_id == AV_CODEC_ID_DVVIDEO) track = int(i);
    else ic->streams[i]->discard = AVDISCARD_ALL;  // the sound is taken from the frames
  }
  if (track < 0) return {AviReadErrc::NoDv, -1, QStringLiteral("the %1 file has no DV video track").arg(name)};
  AVStream* const stream = ic->streams[track];

  if (container == AviContainer::Mov) {
    // The sample table, read with the header, places every frame.
    const int count = lib.avformat_index_get_entries_count(stream);
    out->frames.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const AVIndexEntry* e = lib.avformat_index_get_entry(stream, i);
      if (!e) break;
      out->frames.push_back({e->pos, 0, std::uint32_t(std::max(e->size, 0)), true});
    }
  } else {
    // Matroska's cues place key frames at best, and not their blocks'
    // sizes: the clusters are read through once.
    AVPacket* const packet = demuxer.Packet();
    int rc = 0;
    while ((rc = lib.av_read_frame(ic, packet)) >= 0) {
      if (packet->stream_index == track)
        out->frames.push_back(
            {MkvFrameOffset(source, packet->pos), 0, std::uint32_t(std::max(packet->size, 0)), true});
      lib.av_packet_unref(packet);
    }
    demuxer.RethrowReadError();
    if (rc != AVERROR_EOF && !out->frames.empty())
      out->warnings.push_back({AviReadErrc::BadFrame, -1,
                               QStringLiteral("the %1 file could be read up to frame %2: %3")
                                   .arg(name)
                                   .arg(out->frames.size())
                                   .arg(demuxer.ErrorText(rc))});
  }
  std::vector<AviReadError> warnings = std::exchange(out->warnings, {});
  AviReadError error = CheckContainerFrames(source, container, out);
  warnings.insert(warnings.end(), out->warnings.begin(), out->warnings.end());
  out->warnings = std::move(warnings);
  return error;
}

}  // namespace tavrin

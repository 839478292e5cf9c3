#include "exports/DvExport.h"

#include "avi/AviReader.h"
#include "avi/AviStructs.h"
#include "base/FourCC.h"
#include "base/IoError.h"
#include "base/PendingFile.h"
#include "dv/DvPacks.h"
#include "dv/DvSystem.h"
#include "exports/MovBoxes.h"
#include "exports/Mp4Coders.h"
#include "exports/RecordingZone.h"
#include "scenes/WriteScnText.h"
#include "stages/DvSoundPairs.h"
#include "ffmpeg/FfmpegLibs.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace tavrin::exports {
namespace {

using media::Ff;
using media::StageFailure;

// libavformat's writes go through here rather than its own file protocol,
// so that a failure keeps the system's reason (a full disk) for the message.
struct OutputFile {
  int fd = -1;
  int error = 0;  // errno of the first failure
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (fd >= 0) ::close(fd);
  }
};

int WriteOut(void* opaque, std::uint8_t* data, int size) {
  auto* out = static_cast<OutputFile*>(opaque);
  const int total = size;
  while (size > 0) {
    const ssize_t n = ::write(out->fd, data, std::size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      out->error = errno;
      return AVERROR(out->error);
    }
    data += n;
    size -= int(n);
  }
  return total;
}

std::int64_t SeekOut(void* opaque, std::int64_t offset, int whence) {
  auto* out = static_cast<OutputFile*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat st {};
    if (::fstat(out->fd, &st) != 0) return AVERROR(errno);
    return st.st_size;
  }
  const off_t at = ::lseek(out->fd, off_t(offset), whence & ~AVSEEK_FORCE);
  if (at < 0) {
    out->error = errno;
    return AVERROR(out->error);
  }
  return at;
}

// The muxer's buffer: large, so that the file sees few big writes.
constexpr int kIoBufferSize = 4 << 20;

struct Muxer {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVPacket* packet = nullptr;
  ~Muxer() {
    if (io) {
      Ff().av_free(io->buffer);
      Ff().avio_context_free(&io);
    }
    if (format) Ff().avformat_free_context(format);
    if (packet) Ff().av_packet_free(&packet);
  }
};

QString AvText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (Ff().av_strerror(error, text, sizeof text) < 0) return QStringLiteral("error %1").arg(error);
  return QString::fromUtf8(text);
}

// Products of frame counts and time bases pass 2^63 on long recordings.
__extension__ using Wide = __int128;

// Frame n of a system starts at n x den / num seconds; in a stream's time
// base that is n x den x tb.den / (num x tb.num), rounded to the nearest.
std::int64_t FrameTime(std::int64_t frame, const DvFrameRate& rate, AVRational base) {
  const Wide top = Wide(frame) * rate.denominator * base.den;
  const Wide bottom = Wide(rate.numerator) * base.num;
  return std::int64_t((2 * top + bottom) / (2 * bottom));
}

std::int64_t Rescale(std::int64_t value, AVRational from, AVRational to) {
  const Wide top = Wide(value) * from.num * to.den;
  const Wide bottom = Wide(from.den) * to.num;
  return std::int64_t((2 * top + bottom) / (2 * bottom));
}

// The sample aspect libavcodec's DV decoder gives each system and shape, so
// that players show the picture as the camera framed it.
AVRational SampleAspect(DvSystem system, bool wide) {
  if (system == DvSystem::System625_50) return wide ? AVRational{64, 45} : AVRational{16, 15};
  return wide ? AVRational{32, 27} : AVRational{8, 9};
}

const char* MuxerName(ExportContainer container) {
  switch (container) {
    case ExportContainer::Mkv: return "matroska";
    case ExportContainer::Mov: return "mov";
    case ExportContainer::Mp4: return "mp4";
  }
  return "matroska";
}

// The default text sample description of a 3GPP timed-text track (TS 26.245
// 5.16): no display flags, centred at the bottom, transparent background,
// an empty text box, one style (font 1, 18 points, opaque white) and a
// font table naming font 1.
constexpr std::uint8_t kTextSampleEntry[] = {
    0, 0, 0, 0,              // displayFlags
    1, 0xFF,                 // horizontal, vertical justification
    0, 0, 0, 0,              // background colour RGBA
    0, 0, 0, 0, 0, 0, 0, 0,  // default text box: top, left, bottom, right
    0, 0, 0, 0,              // style: startChar, endChar
    0, 1,                    // font id
    0, 18,                   // face flags, font size
    0xFF, 0xFF, 0xFF, 0xFF,  // text colour RGBA
    0, 0, 0, 18, 'f', 't', 'a', 'b', 0, 1,  // font table box: one entry
    0, 1, 5, 'S', 'e', 'r', 'i', 'f',       // font 1, its name
};

bool SetExtradata(AVCodecParameters* par, const std::uint8_t* data, int size) {
  par->extradata = static_cast<std::uint8_t*>(Ff().av_mallocz(std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return false;
  std::memcpy(par->extradata, data, std::size_t(size));
  par->extradata_size = size;
  return true;
}

struct FirstFrame {
  std::int64_t sample = -1;
  DvSystem system = DvSystem::System625_50;
  bool wide = false;
};

class Exporter {
 public:
  Exporter(const ExportRequest& request, ExportOutcome& outcome) : request_(request), outcome_(outcome) {}

  void Run();

 private:
  std::span<const std::uint8_t> Frame(std::int64_t sample);
  std::optional<FirstFrame> FindFirstFrame();
  std::optional<ZonedDate> RecordingDate(std::int64_t from);
  bool Open(const QString& path);
  bool AddStreams(const FirstFrame& first);
  void AddMetadata(std::int64_t fromSample);
  bool AddChapters(const DvFrameRate& rate);
  bool WriteHeader();
  bool WriteFrames(const FirstFrame& first);
  bool WriteSound(int samples, std::int64_t& written);
  void FindPcmStream();
  // The PCM stream's chunks that start before `time` (100-ns units).
  bool WritePcmUpTo(std::int64_t time);
  // The cue shown from export frame `start` up to `end`.
  bool WriteCue(const SubtitleCue& cue, std::int64_t start, std::int64_t end, const DvFrameRate& rate);
  bool Write(AVPacket* packet);
  // A coder's packet for `stream`, its times in the coder's time base.
  bool WriteCoded(AVPacket* packet, AVStream* stream, AVRational base);
  bool Encoded() const { return request_.container == ExportContainer::Mp4; }
  bool Fail(const QString& text, const QString& detail);
  bool FailAv(int error, const char* stage);

  const ExportRequest& request_;
  ExportOutcome& outcome_;
  AviReader reader_;
  int stream_ = -1;
  bool mapped_ = false;
  std::vector<std::uint8_t> readBuffer_;
  OutputFile file_;
  Muxer mux_;
  AVStream* video_ = nullptr;
  AVStream* audio_[2] = {nullptr, nullptr};
  AVStream* text_ = nullptr;
  QByteArray cuePayload_;
  std::unique_ptr<media::DvSoundPairs> sound_;
  // MP4 only: what DV and PCM become there.
  std::unique_ptr<H264Coder> h264_;
  // A type 2 file whose DV frames carry no sound keeps it in a PCM stream
  // of its own: that one is written instead, or the sound would be lost.
  int pcmStream_ = -1;
  std::int64_t nextPcm_ = 0;  // its next chunk
  std::vector<std::uint8_t> pcmBuffer_;
  std::vector<std::int16_t> pcmStereo_;
  std::unique_ptr<AacCoder> aac_[2];
  // Where the export's frames lie among the source's DV frames.
  std::int64_t first_ = 0;
  std::int64_t end_ = 0;
};

bool Exporter::Fail(const QString& text, const QString& detail) {
  if (!outcome_.failure) outcome_.failure = {text, detail};
  return false;
}

bool Exporter::FailAv(int error, const char* stage) {
  // A write that the system refused says so in its own words.
  if (file_.error != 0)
    return Fail(IoError(request_.destination, QString::fromLocal8Bit(std::strerror(file_.error))).Text(),
                QLatin1String(stage));
  return Fail(QStringLiteral("%1: %2").arg(request_.destination, AvText(error)), QLatin1String(stage));
}

std::span<const std::uint8_t> Exporter::Frame(std::int64_t sample) {
  if (mapped_) return reader_.ViewSample(stream_, sample);
  const AviSampleRead read = reader_.ReadSample(stream_, sample, readBuffer_);
  if (read.error || read.size > std::int64_t(readBuffer_.size())) return {};
  return std::span<const std::uint8_t>(readBuffer_).first(std::size_t(read.size));
}

std::optional<FirstFrame> Exporter::FindFirstFrame() {
  const std::int64_t count = reader_.SampleCount(stream_);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> frame = Frame(i);
    if (const std::optional<DvSystem> system = DvSystemForFrameSize(frame.size()))
      return FirstFrame{i, *system, ReadWideScreen(frame).value_or(false)};
  }
  return std::nullopt;
}

std::optional<ZonedDate> Exporter::RecordingDate(std::int64_t from) {
  // The first datecode of the exported frames: a later run of a tape has
  // its own.
  const std::int64_t count = reader_.SampleCount(stream_);
  std::int64_t index = 0;
  for (std::int64_t i = from; i < count && index < end_; ++i) {
    const std::span<const std::uint8_t> frame = Frame(i);
    if (!DvSystemForFrameSize(frame.size())) continue;
    if (index++ < first_) continue;
    const std::optional<TDatecodeFields> d = ReadDatecode(frame);
    if (!d) continue;
    const QDate date(d->Year, d->Month, d->Day);
    const QTime time(d->Hour, d->Minute, d->Second);
    if (!date.isValid() || !time.isValid()) continue;
    return PlaceInZone(date, time, request_.zone);
  }
  return std::nullopt;
}

bool Exporter::Open(const QString& path) {
  file_.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  if (file_.fd < 0) return Fail(IoError(path, QString::fromLocal8Bit(std::strerror(errno))).Text(), QStringLiteral("export"));
  const int made = Ff().avformat_alloc_output_context2(&mux_.format, nullptr, MuxerName(request_.container), nullptr);
  if (made < 0 || !mux_.format) return FailAv(made, "muxer");
  auto* buffer = static_cast<std::uint8_t*>(Ff().av_malloc(kIoBufferSize));
  if (buffer) mux_.io = Ff().avio_alloc_context(buffer, kIoBufferSize, 1, &file_, nullptr, WriteOut, SeekOut);
  if (!mux_.io) {
    Ff().av_free(buffer);
    return Fail(QStringLiteral("%1: out of memory").arg(request_.destination), QStringLiteral("export"));
  }
  // Large writes (a Matroska cluster, a QuickTime frame) go straight to the
  // file instead of through the buffer: one copy of every frame less.
  mux_.io->direct = 1;
  mux_.format->pb = mux_.io;
  mux_.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  mux_.packet = Ff().av_packet_alloc();
  return mux_.packet != nullptr || Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
}

bool Exporter::AddStreams(const FirstFrame& first) {
  const DvSystemInfo& facts = DvSystemFacts(first.system);
  video_ = Ff().avformat_new_stream(mux_.format, nullptr);
  if (!video_) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
  AVCodecParameters* v = video_->codecpar;
  v->codec_type = AVMEDIA_TYPE_VIDEO;
  v->codec_id = AV_CODEC_ID_DVVIDEO;
  v->width = 720;
  v->height = facts.difSequences * 48;  // 480 or 576 lines: 48 per DIF sequence
  v->format = first.system == DvSystem::System625_50 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
  v->field_order = AV_FIELD_BB;
  v->sample_aspect_ratio = SampleAspect(first.system, first.wide);
  v->bit_rate = std::int64_t(facts.frameSize) * 8 * facts.frameRate.numerator / facts.frameRate.denominator;
  video_->sample_aspect_ratio = v->sample_aspect_ratio;
  video_->time_base = {facts.frameRate.denominator, facts.frameRate.numerator};
  video_->avg_frame_rate = {facts.frameRate.numerator, facts.frameRate.denominator};
  video_->r_frame_rate = video_->avg_frame_rate;
  video_->disposition = AV_DISPOSITION_DEFAULT;
  if (Encoded()) {
    h264_ = std::make_unique<H264Coder>();
    if (const QString error = h264_->Open(first.system, first.wide, video_); !error.isEmpty())
      return Fail(QStringLiteral("%1: %2").arg(request_.destination, error), QStringLiteral("H.264 encoder"));
  }

  if (request_.sound) {
    sound_ = std::make_unique<media::DvSoundPairs>(*request_.sound, first.system, request_.outputRate);
    const int rate = int(sound_->OutputRate());
    for (int t = 0; t < sound_->Pairs(); ++t) {
      AVStream* a = audio_[t] = Ff().avformat_new_stream(mux_.format, nullptr);
      if (!a) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
      a->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
      a->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
      a->codecpar->sample_rate = rate;
      Ff().av_channel_layout_default(&a->codecpar->ch_layout, 2);
      a->codecpar->bits_per_coded_sample = 16;
      a->codecpar->block_align = 4;
      a->codecpar->bit_rate = std::int64_t(rate) * 32;
      a->time_base = {1, rate};
      a->disposition = t == 0 ? AV_DISPOSITION_DEFAULT : 0;
      if (sound_->Pairs() == 2) Ff().av_dict_set(&a->metadata, "title", t == 0 ? "Channels 1-2" : "Channels 3-4", 0);
      if (Encoded()) {
        aac_[t] = std::make_unique<AacCoder>();
        if (const QString error = aac_[t]->Open(rate, a); !error.isEmpty())
          return Fail(QStringLiteral("%1: %2").arg(request_.destination, error), QStringLiteral("AAC encoder"));
      }
    }
  }

  if (pcmStream_ >= 0) {
    const avi::WaveFormatEx& wave = *reader_.Streams()[std::size_t(pcmStream_)].waveFormat;
    AVStream* a = audio_[0] = Ff().avformat_new_stream(mux_.format, nullptr);
    if (!a) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
    a->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    a->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    a->codecpar->sample_rate = int(wave.samplesPerSec);
    Ff().av_channel_layout_default(&a->codecpar->ch_layout, wave.channels);
    a->codecpar->bits_per_coded_sample = 16;
    a->codecpar->block_align = wave.blockAlign;
    a->codecpar->bit_rate = std::int64_t(wave.samplesPerSec) * wave.blockAlign * 8;
    a->time_base = {1, int(wave.samplesPerSec)};
    a->disposition = AV_DISPOSITION_DEFAULT;
    if (Encoded()) {
      aac_[0] = std::make_unique<AacCoder>();
      if (const QString error = aac_[0]->Open(int(wave.samplesPerSec), a); !error.isEmpty())
        return Fail(QStringLiteral("%1: %2").arg(request_.destination, error), QStringLiteral("AAC encoder"));
    }
  }

  text_ = Ff().avformat_new_stream(mux_.format, nullptr);
  if (!text_) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
  text_->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
  text_->time_base = video_->time_base;
  text_->disposition = 0;  // shown only when asked for
  Ff().av_dict_set(&text_->metadata, "title", "Recording date", 0);
  // QuickTime players name a track by its handler (Matroska would keep it
  // as a second name).
  if (request_.container != ExportContainer::Mkv)
    Ff().av_dict_set(&text_->metadata, "handler_name", "Recording date", 0);
  if (request_.container == ExportContainer::Mkv) {
    text_->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
  } else {
    text_->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
    if (!SetExtradata(text_->codecpar, kTextSampleEntry, int(sizeof kTextSampleEntry)))
      return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
  }
  return true;
}

void Exporter::AddMetadata(std::int64_t fromSample) {
  const std::optional<ZonedDate> date = RecordingDate(fromSample);
  if (!date) return;
  if (!date->warning.isEmpty()) outcome_.warnings.append(date->warning);
  AVDictionary** meta = &mux_.format->metadata;
  Ff().av_dict_set(meta, "creation_time", UtcIsoText(*date).toUtf8().constData(), 0);
  if (request_.container == ExportContainer::Mkv)
    Ff().av_dict_set(meta, "DATE_RECORDED", RecordedText(*date).toUtf8().constData(), 0);
  else
    Ff().av_dict_set(meta, "date", LocalIsoText(*date).toUtf8().constData(), 0);
}

bool Exporter::AddChapters(const DvFrameRate& rate) {
  const std::vector<DateScene>& scenes = request_.scenes.scenes;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // The scenes that reach into the exported frames, from its first.
    const std::int64_t start = std::max(scenes[i].firstFrame, first_);
    const std::int64_t end = std::min(i + 1 < scenes.size() ? scenes[i + 1].firstFrame : request_.scenes.frames, end_);
    if (start >= end) continue;
    auto* chapter = static_cast<AVChapter*>(Ff().av_mallocz(sizeof(AVChapter)));
    if (!chapter) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
    chapter->id = std::int64_t(mux_.format->nb_chapters) + 1;
    chapter->time_base = {rate.denominator, rate.numerator};
    chapter->start = start - first_;
    chapter->end = end - first_;
    Ff().av_dict_set(&chapter->metadata, "title", SceneTitle(scenes[i]).toUtf8().constData(), 0);
    // The count is an unsigned int that libavformat itself grows this way.
    Ff().av_dynarray_add(&mux_.format->chapters, reinterpret_cast<int*>(&mux_.format->nb_chapters), chapter);
    if (!mux_.format->chapters) return Fail(QStringLiteral("out of memory"), QStringLiteral("export"));
  }
  return true;
}

bool Exporter::WriteHeader() {
  AVDictionary* options = nullptr;
  if (request_.container == ExportContainer::Mkv) {
    // A CRC per cluster and 5 MB clusters cost a rewrap several times the
    // time of a copy; a DV frame is already protected by its own structure.
    Ff().av_dict_set(&options, "write_crc32", "0", 0);
    Ff().av_dict_set(&options, "cluster_size_limit", "1048576", 0);
    // Default flags exactly as set on the streams: the date track stays off.
    Ff().av_dict_set(&options, "default_mode", "passthrough", 0);
  }
  const int written = Ff().avformat_write_header(mux_.format, &options);
  Ff().av_dict_free(&options);
  return written >= 0 || FailAv(written, "header");
}

bool Exporter::Write(AVPacket* packet) {
  // Encoders hand out pictures in coding order and sound in frames of their
  // own: libavformat interleaves those. Copied DV is already in order.
  const int written = Encoded() ? Ff().av_interleaved_write_frame(mux_.format, packet)
                                : Ff().av_write_frame(mux_.format, packet);
  return written >= 0 || FailAv(written, "write");
}

bool Exporter::WriteCoded(AVPacket* packet, AVStream* stream, AVRational base) {
  const auto rescale = [&](std::int64_t t) { return t == AV_NOPTS_VALUE ? t : Rescale(t, base, stream->time_base); };
  packet->pts = rescale(packet->pts);
  packet->dts = rescale(packet->dts);
  packet->duration = packet->duration > 0 ? Rescale(packet->duration, base, stream->time_base) : 0;
  packet->stream_index = stream->index;
  return Write(packet);
}

bool Exporter::WriteSound(int samples, std::int64_t& written) {
  if (samples < 0)
    return Fail(QStringLiteral("%1: the sound cannot be resampled to %2 Hz (%3)")
                    .arg(request_.source)
                    .arg(sound_->OutputRate())
                    .arg(Ff().missing.empty() ? QStringLiteral("libswresample refused") : QString::fromLocal8Bit(Ff().missing.c_str())),
                QStringLiteral("sound"));
  if (samples == 0) return true;
  if (Encoded()) {
    const AVRational base{1, int(sound_->OutputRate())};
    for (int t = 0; t < sound_->Pairs(); ++t) {
      AVStream* stream = audio_[t];
      if (!aac_[t]->Push(sound_->Pair(t), samples, [&](AVPacket* q) { return WriteCoded(q, stream, base); }))
        return outcome_.failure ||
               Fail(QStringLiteral("%1: %2").arg(request_.destination, aac_[t]->ErrorText()), QStringLiteral("AAC encoder"));
    }
    written += samples;
    return true;
  }
  AVPacket* p = mux_.packet;
  for (int t = 0; t < sound_->Pairs(); ++t) {
    p->data = reinterpret_cast<std::uint8_t*>(const_cast<std::int16_t*>(sound_->Pair(t)));
    p->size = samples * 4;  // stereo 16-bit
    p->stream_index = audio_[t]->index;
    const AVRational rate{1, int(sound_->OutputRate())};
    p->pts = p->dts = Rescale(written, rate, audio_[t]->time_base);
    p->duration = Rescale(written + samples, rate, audio_[t]->time_base) - p->pts;
    p->flags = AV_PKT_FLAG_KEY;
    if (!Write(p)) return false;
  }
  written += samples;
  return true;
}

void Exporter::FindPcmStream() {
  const std::vector<AviStreamInfo>& streams = reader_.Streams();
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::optional<avi::WaveFormatEx>& wave = streams[i].waveFormat;
    if (streams[i].Type() != MakeFourCC('a', 'u', 'd', 's') || !wave || wave->formatTag != avi::WaveFormatEx::kPcm ||
        wave->bitsPerSample != 16 || (wave->channels != 1 && wave->channels != 2) || wave->samplesPerSec == 0 ||
        wave->blockAlign != 2 * wave->channels || reader_.SampleCount(int(i)) == 0)
      continue;
    pcmStream_ = int(i);
    if (!mapped_) pcmBuffer_.resize(reader_.MaxSampleSize(pcmStream_));
    pcmStereo_.resize(std::size_t(reader_.MaxSampleSize(pcmStream_)));
    return;
  }
}

bool Exporter::WritePcmUpTo(std::int64_t time) {
  const std::int64_t count = reader_.SampleCount(pcmStream_);
  const avi::WaveFormatEx& wave = *reader_.Streams()[std::size_t(pcmStream_)].waveFormat;
  AVStream* stream = audio_[0];
  const AVRational base{1, int(wave.samplesPerSec)};
  for (; nextPcm_ < count; ++nextPcm_) {
    const AviSampleTime when = reader_.SampleTime(pcmStream_, nextPcm_);
    if (when.start >= time) break;
    std::span<const std::uint8_t> bytes;
    if (mapped_) {
      bytes = reader_.ViewSample(pcmStream_, nextPcm_);
    } else {
      const AviSampleRead read = reader_.ReadSample(pcmStream_, nextPcm_, pcmBuffer_);
      if (!read.error && read.size <= std::int64_t(pcmBuffer_.size()))
        bytes = std::span<const std::uint8_t>(pcmBuffer_).first(std::size_t(read.size));
    }
    const int samples = int(bytes.size() / wave.blockAlign);
    if (samples == 0) continue;
    if (Encoded()) {
      // The AAC coder takes stereo: a mono sample goes to both sides.
      for (int i = 0; i < samples; ++i)
        for (int c = 0; c < 2; ++c) {
          const std::size_t at = (std::size_t(i) * wave.channels + std::size_t(wave.channels == 2 ? c : 0)) * 2;
          pcmStereo_[std::size_t(i) * 2 + std::size_t(c)] = std::int16_t(bytes[at] | bytes[at + 1] << 8);
        }
      if (!aac_[0]->Push(pcmStereo_.data(), samples, [&](AVPacket* q) { return WriteCoded(q, stream, base); }))
        return outcome_.failure ||
               Fail(QStringLiteral("%1: %2").arg(request_.destination, aac_[0]->ErrorText()), QStringLiteral("AAC encoder"));
      continue;
    }
    AVPacket* p = mux_.packet;
    p->data = const_cast<std::uint8_t*>(bytes.data());
    p->size = samples * wave.blockAlign;
    p->stream_index = stream->index;
    p->pts = p->dts = Rescale(when.mediaStart, base, stream->time_base);
    p->duration = Rescale(when.mediaStart + samples, base, stream->time_base) - p->pts;
    p->flags = AV_PKT_FLAG_KEY;
    if (!Write(p)) return false;
  }
  return true;
}

bool Exporter::WriteFrames(const FirstFrame& first) {
  const DvSystemInfo& facts = DvSystemFacts(first.system);
  const std::size_t frameSize = facts.frameSize;
  std::int64_t soundWritten = 0;
  AVPacket* p = mux_.packet;
  // Each cue goes in just before the frame it starts on, so that every
  // stream's packets reach the muxer in time order.
  const std::vector<SubtitleCue>& cues = request_.scenes.cues;
  std::size_t nextCue = 0;
  const auto writeCuesUpTo = [&](std::int64_t frame) {
    for (; nextCue < cues.size() && cues[nextCue].startFrame <= frame; ++nextCue) {
      SubtitleCue cue = cues[nextCue];
      const std::int64_t start = std::max<std::int64_t>(cue.startFrame, first_);
      const std::int64_t end = std::min<std::int64_t>(cue.endFrame, end_);
      if (start >= end) continue;
      if (!WriteCue(cue, start - first_, end - first_, facts.frameRate)) return false;
    }
    return true;
  };
  const std::int64_t count = reader_.SampleCount(stream_);
  std::int64_t index = 0;  // DV frames of the source before this one
  for (std::int64_t i = first.sample; i < count && index < end_; ++i) {
    const std::span<const std::uint8_t> frame = Frame(i);
    // Dropped frames (empty samples) and stray chunks are no pictures: the
    // scenes' frame numbers count only DV frames, and so do these times.
    if (frame.size() != frameSize) continue;
    if (index < first_) {
      ++index;
      continue;
    }
    if (request_.stop && request_.stop->load(std::memory_order_relaxed)) {
      outcome_.stopped = true;
      return Fail(QStringLiteral("%1: stopped, nothing was written").arg(request_.destination), QStringLiteral("export"));
    }
    const std::int64_t n = index - first_;
    if (!writeCuesUpTo(index)) return false;
    if (h264_) {
      const AVRational base{h264_->TimeBaseNum(), h264_->TimeBaseDen()};
      if (!h264_->Encode(frame, n, [&](AVPacket* q) { return WriteCoded(q, video_, base); }))
        return outcome_.failure ||
               Fail(QStringLiteral("%1: %2").arg(request_.destination, h264_->ErrorText()), QStringLiteral("H.264 encoder"));
      if (sound_ && !WriteSound(sound_->Frame(frame, index), soundWritten)) return false;
      if (pcmStream_ >= 0 && !WritePcmUpTo(FrameTime(n + 1, facts.frameRate, {1, 10000000}))) return false;
      ++index;
      continue;
    }
    // The packet points into the source; av_write_frame hands it on
    // without keeping it.
    p->data = const_cast<std::uint8_t*>(frame.data());
    p->size = int(frame.size());
    p->stream_index = video_->index;
    p->pts = p->dts = FrameTime(n, facts.frameRate, video_->time_base);
    p->duration = FrameTime(n + 1, facts.frameRate, video_->time_base) - p->pts;
    p->flags = AV_PKT_FLAG_KEY;
    if (!Write(p)) return false;
    if (sound_ && !WriteSound(sound_->Frame(frame, index), soundWritten)) return false;
    if (pcmStream_ >= 0 && !WritePcmUpTo(FrameTime(n + 1, facts.frameRate, {1, 10000000}))) return false;
    ++index;
  }
  if (sound_) {
    for (int held = sound_->Flush(); held != 0; held = sound_->Flush())
      if (!WriteSound(held, soundWritten)) return false;
  }
  if (pcmStream_ >= 0 && !WritePcmUpTo(std::numeric_limits<std::int64_t>::max())) return false;
  if (h264_) {
    const AVRational base{h264_->TimeBaseNum(), h264_->TimeBaseDen()};
    if (!h264_->Finish([&](AVPacket* q) { return WriteCoded(q, video_, base); }))
      return outcome_.failure ||
             Fail(QStringLiteral("%1: %2").arg(request_.destination, h264_->ErrorText()), QStringLiteral("H.264 encoder"));
  }
  for (int t = 0; t < 2; ++t) {
    if (!aac_[t]) continue;
    AVStream* stream = audio_[t];
    const AVRational base{1, audio_[t]->codecpar->sample_rate};
    if (!aac_[t]->Finish([&](AVPacket* q) { return WriteCoded(q, stream, base); }))
      return outcome_.failure ||
             Fail(QStringLiteral("%1: %2").arg(request_.destination, aac_[t]->ErrorText()), QStringLiteral("AAC encoder"));
  }
  if (!writeCuesUpTo(end_)) return false;
  if (mapped_ && reader_.SourceCut())
    return Fail(QStringLiteral("%1: the file was cut short while it was read").arg(request_.source), QStringLiteral("export"));
  return true;
}

bool Exporter::WriteCue(const SubtitleCue& cue, std::int64_t start, std::int64_t end, const DvFrameRate& rate) {
  // The lines a subtitle file shows: the empty one left out.
  QString lines = cue.line1;
  if (!cue.line2.isEmpty()) lines += (lines.isEmpty() ? QString() : QStringLiteral("\n")) + cue.line2;
  const QByteArray text = lines.toUtf8();
  if (request_.container == ExportContainer::Mkv) {
    cuePayload_ = text;
  } else {
    // A timed-text sample: its length in two bytes, then the text.
    cuePayload_.resize(2);
    cuePayload_[0] = char(text.size() >> 8 & 0xFF);
    cuePayload_[1] = char(text.size() & 0xFF);
    cuePayload_ += text;
  }
  AVPacket* p = mux_.packet;
  p->data = reinterpret_cast<std::uint8_t*>(cuePayload_.data());
  p->size = int(cuePayload_.size());
  p->stream_index = text_->index;
  p->pts = p->dts = FrameTime(start, rate, text_->time_base);
  p->duration = FrameTime(end, rate, text_->time_base) - p->pts;
  p->flags = AV_PKT_FLAG_KEY;
  return Write(p);
}

void Exporter::Run() {
  if (!Ff().missing.empty()) {
    Fail(QStringLiteral("%1: FFmpeg's libraries cannot be opened (%2)")
             .arg(request_.source, QString::fromLocal8Bit(Ff().missing.c_str())),
         QStringLiteral("export"));
    return;
  }
  try {
    if (const AviReadError error = reader_.Open(request_.source)) {
      Fail(QStringLiteral("%1: %2").arg(request_.source, error.text), QStringLiteral("reader"));
      return;
    }
    stream_ = reader_.VideoStream();
    mapped_ = reader_.MapSource();
    if (!mapped_) readBuffer_.resize(reader_.MaxSampleSize(stream_));
    const std::optional<FirstFrame> first = stream_ < 0 ? std::nullopt : FindFirstFrame();
    if (!first) {
      Fail(QStringLiteral("%1: no DV frame to export").arg(request_.source), QStringLiteral("reader"));
      return;
    }
    const DvFrameRate rate = DvSystemFacts(first->system).frameRate;
    first_ = request_.firstFrame;
    end_ = request_.endFrame < 0 ? std::numeric_limits<std::int64_t>::max() : request_.endFrame;
    if (!request_.sound && first_ == 0 && request_.endFrame < 0) FindPcmStream();

    PendingFile pending(request_.destination);
    if (!Open(pending.TempPath()) || !AddStreams(*first) || !AddChapters(rate)) return;
    AddMetadata(first->sample);
    if (!WriteHeader() || !WriteFrames(*first)) return;
    if (const int done = Ff().av_write_trailer(mux_.format); done < 0) {
      FailAv(done, "trailer");
      return;
    }
    const int fd = file_.fd;
    file_.fd = -1;
    if (::close(fd) != 0) {
      Fail(IoError(request_.destination, QString::fromLocal8Bit(std::strerror(errno))).Text(), QStringLiteral("export"));
      return;
    }
    if (request_.container != ExportContainer::Mkv) {
      // libavformat turns on the first track of each kind whatever its
      // disposition; the date track must stay off until chosen.
      if (const QString error = ClearTrackEnabled(pending.TempPath(), std::uint32_t(text_->index) + 1); !error.isEmpty()) {
        Fail(QStringLiteral("%1: %2").arg(request_.destination, error), QStringLiteral("export"));
        return;
      }
    }
    pending.Commit();
  } catch (const IoError& e) {
    Fail(e.Text(), QStringLiteral("export"));
  }
}

}  // namespace

QString ContainerSuffix(ExportContainer container) {
  switch (container) {
    case ExportContainer::Mkv: return QStringLiteral(".mkv");
    case ExportContainer::Mov: return QStringLiteral(".mov");
    case ExportContainer::Mp4: return QStringLiteral(".mp4");
  }
  return QStringLiteral(".mkv");
}

QString ExportDestination(const QString& source, ExportContainer container, int part, bool sameFolder,
                          const QString& folder) {
  const QString suffix = (part > 1 ? QStringLiteral("_%1").arg(part) : QString()) + ContainerSuffix(container);
  QString path = QFileInfo(SceneExportPath(source, suffix, sameFolder, folder)).absoluteFilePath();
  // By the names where either is missing: QFileInfo takes two missing
  // files for the same one. Links to the source count as the source.
  const QFileInfo out(path), in(source);
  const bool same = out.exists() && in.exists() ? out.canonicalFilePath() == in.canonicalFilePath()
                                                : QDir::cleanPath(path) == QDir::cleanPath(in.absoluteFilePath());
  if (same)
    path = QFileInfo(SceneExportPath(source, QStringLiteral("_export") + suffix, sameFolder, folder)).absoluteFilePath();
  return path;
}

ExportOutcome ExportDv(const ExportRequest& request) {
  ExportOutcome outcome;
  Exporter exporter(request, outcome);
  exporter.Run();
  return outcome;
}

}  // namespace tavrin::exports

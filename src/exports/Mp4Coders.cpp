/*
 * Encodes DV into MP4-ready streams through two coders that share one helper. Coder owns an FFmpeg
 * encoder, its packet and its reusable frame; it sends a frame and drains every ready packet to
 * the caller's sink. H264Coder decodes each DV picture, converts it to 24-bit BGR, deinterlaces it
 * and converts it to YUV 4:2:0 for libx264. AacCoder gathers interleaved 16-bit stereo into planar
 * float frames of the encoder's frame size. Each coder must be opened before use, fed in order,
 * and finished once to flush what the encoder still holds.
 */
#include "exports/Mp4Coders.h"

#include "filters/DeinterlacePicture.h"
#include "stages/CodecDecoder.h"
#include "ffmpeg/FfmpegLibs.h"

#include <vector>

namespace tavrin::exports {
namespace {

using media::Ff;

QString AvText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // When the lookup itself fails, as when the libraries could not be loaded, the text falls back
  // to the bare number.
  if (Ff().av_strerror(error, text, sizeof text) < 0) return QStringLiteral("error %1").arg(error);
  return QString::fromUtf8(text);
}

// Takes every packet the encoder has ready to the sink.
bool Drain(AVCodecContext* encoder, AVPacket* packet, const PacketSink& sink, QString& error) {
  for (;;) {
    const int got = Ff().avcodec_receive_packet(encoder, packet);
    // EAGAIN means the encoder wants more input and EOF that a flush is complete; both end the
    // drain without an error.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) {
      error = QStringLiteral("the encoder failed: %1").arg(AvText(got));
      return false;
    }
    // The packet is unreferenced whether or not the sink took it; a refusal returns false without
    // setting an error text.
    const bool taken = sink(packet);
    Ff().av_packet_unref(packet);
    if (!taken) return false;
  }
}

struct Coder {
  AVCodecContext* encoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  QString error;
  // Each free call accepts null and resets the pointer, so a Coder whose Start stopped part way
  // frees only what it holds.
  ~Coder() {
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    Ff().avcodec_free_context(&encoder);
  }
  bool Send(AVFrame* input, const PacketSink& sink) {
    // A null input starts the encoder's flush, after which Drain runs until AVERROR_EOF.
    const int sent = Ff().avcodec_send_frame(encoder, input);
    if (sent < 0) {
      error = QStringLiteral("the encoder refused a frame: %1").arg(AvText(sent));
      return false;
    }
    return Drain(encoder, packet, sink, error);
  }
  // Opens `encoder` with `options`, gives its parameters to the stream.
  QString Start(AVStream* stream, const char* name, AVDictionary** options) {
    const int opened = Ff().avcodec_open2(encoder, encoder->codec, options);
    if (opened < 0) return QStringLiteral("%1 cannot be opened: %2").arg(QLatin1String(name), AvText(opened));
    if (Ff().avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return QStringLiteral("out of memory");
    // Packets come back in the encoder's time base, so the stream is given the same one.
    stream->time_base = encoder->time_base;
    packet = Ff().av_packet_alloc();
    frame = Ff().av_frame_alloc();
    if (!packet || !frame) return QStringLiteral("out of memory");
    return {};
  }
};

}  // namespace

struct H264Coder::Impl {
  Coder coder;
  media::CodecDecoder decoder;
  SwsContext* toRgb = nullptr;
  SwsContext* toYuv = nullptr;
  int width = 720;
  int height = 0;
  // rgb and deinterlaced hold 3 bytes per pixel and the two masks hold 1; Open sizes them all and
  // every frame reuses them.
  std::vector<std::uint8_t> rgb, deinterlaced, combMask, keptMask;
  ~Impl() {
    Ff().sws_freeContext(toRgb);
    Ff().sws_freeContext(toYuv);
  }
};

H264Coder::H264Coder() : impl_(std::make_unique<Impl>()) {}
H264Coder::~H264Coder() = default;

QString H264Coder::Open(DvSystem system, bool wide, AVStream* stream) {
  Impl& m = *impl_;
  const DvSystemInfo& facts = DvSystemFacts(system);
  // Each DIF sequence gives 48 lines, so 12 sequences give 576 and 10 give 480.
  m.height = facts.difSequences * 48;
  if (!m.decoder.OpenVideo(AV_CODEC_ID_DVVIDEO, m.width, m.height, {}, 0))
    return QStringLiteral("the DV decoder cannot be opened");
  // libx264 reports its settings and statistics at the information level:
  // a command line that prints the written file's name keeps to warnings.
  Ff().av_log_set_level(AV_LOG_WARNING);
  const AVCodec* codec = Ff().avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return QStringLiteral("no H.264 encoder (libx264) in FFmpeg here");
  AVCodecContext* c = m.coder.encoder = Ff().avcodec_alloc_context3(codec);
  if (!c) return QStringLiteral("out of memory");
  c->width = m.width;
  c->height = m.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // The time base is one frame: a rate of 25/1 gives 1/25, so frame number n serves directly as
  // the pts.
  c->time_base = {facts.frameRate.denominator, facts.frameRate.numerator};
  c->framerate = {facts.frameRate.numerator, facts.frameRate.denominator};
  // The DV decoder's own sample aspects, so that the picture keeps its shape.
  if (system == DvSystem::System625_50)
    c->sample_aspect_ratio = wide ? AVRational{64, 45} : AVRational{16, 15};
  else
    c->sample_aspect_ratio = wide ? AVRational{32, 27} : AVRational{8, 9};
  // The codec headers go into extradata, so avcodec_parameters_from_context hands them to the
  // stream instead of the bitstream repeating them.
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Zero lets the encoder choose its own thread count.
  c->thread_count = 0;
  AVDictionary* options = nullptr;
  Ff().av_dict_set(&options, "preset", "veryfast", 0);
  Ff().av_dict_set(&options, "crf", "20", 0);
  const QString error = m.coder.Start(stream, "libx264", &options);
  // The dictionary is freed whether or not the open succeeded; entries the encoder did not use are
  // dropped with it.
  Ff().av_dict_free(&options);
  if (!error.isEmpty()) return error;
  stream->sample_aspect_ratio = c->sample_aspect_ratio;
  stream->avg_frame_rate = c->framerate;
  m.coder.frame->format = AV_PIX_FMT_YUV420P;
  m.coder.frame->width = m.width;
  m.coder.frame->height = m.height;
  // One frame buffer, allocated here, is reused for every picture.
  if (Ff().av_frame_get_buffer(m.coder.frame, 0) < 0) return QStringLiteral("out of memory");
  const std::size_t pixels = std::size_t(m.width) * std::size_t(m.height);
  m.rgb.resize(pixels * 3);
  m.deinterlaced.resize(pixels * 3);
  m.combMask.resize(pixels);
  m.keptMask.resize(pixels);
  return {};
}

bool H264Coder::Encode(std::span<const std::uint8_t> dv, std::int64_t n, const PacketSink& sink) {
  Impl& m = *impl_;
  const AVFrame* picture = m.decoder.DecodeOne(dv);
  if (!picture) {
    m.coder.error = QStringLiteral("frame %1 cannot be decoded").arg(n);
    return false;
  }
  // The program's deinterlacer works on 24-bit pictures: there and back.
  const int rgbStride = m.width * 3;
  // Cached contexts are rebuilt only when the decoded picture's size or format changes; each
  // picture is scaled to the fixed 720-wide size.
  m.toRgb = Ff().sws_getCachedContext(m.toRgb, picture->width, picture->height, AVPixelFormat(picture->format), m.width,
                                      m.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  m.toYuv = Ff().sws_getCachedContext(m.toYuv, m.width, m.height, AV_PIX_FMT_BGR24, m.width, m.height, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
  // The encoder may still reference the previous frame's buffers, so they are made writable before
  // being overwritten.
  if (!m.toRgb || !m.toYuv || Ff().av_frame_make_writable(m.coder.frame) < 0) {
    m.coder.error = QStringLiteral("the picture converter cannot be made");
    return false;
  }
  std::uint8_t* rgbPlanes[1] = {m.rgb.data()};
  Ff().sws_scale(m.toRgb, picture->data, picture->linesize, 0, picture->height, rgbPlanes, &rgbStride);
  const filters::ConstPicture24 source{m.rgb.data(), rgbStride, m.width, m.height};
  const filters::Picture24 destination{m.deinterlaced.data(), rgbStride, m.width, m.height};
  DeinterlacePicture(source, destination, {m.combMask.data(), m.width, m.width, m.height},
                     {m.keptMask.data(), m.width, m.width, m.height});
  const std::uint8_t* const deinterlaced[1] = {m.deinterlaced.data()};
  Ff().sws_scale(m.toYuv, deinterlaced, &rgbStride, 0, m.height, m.coder.frame->data, m.coder.frame->linesize);
  m.coder.frame->pts = n;
  return m.coder.Send(m.coder.frame, sink);
}

// A null frame flushes libx264, which may hold frames back; their packets reach the sink here.
bool H264Coder::Finish(const PacketSink& sink) { return impl_->coder.Send(nullptr, sink); }
// Valid only after Open has allocated the encoder.
int H264Coder::TimeBaseNum() const { return impl_->coder.encoder->time_base.num; }
int H264Coder::TimeBaseDen() const { return impl_->coder.encoder->time_base.den; }
const QString& H264Coder::ErrorText() const { return impl_->coder.error; }

struct AacCoder::Impl {
  Coder coder;
  // Replaced by the encoder's frame size when it reports one.
  int frameSize = 1024;
  int held = 0;          // samples waiting in the frame
  std::int64_t pts = 0;  // of the frame being filled
};

AacCoder::AacCoder() : impl_(std::make_unique<Impl>()) {}
AacCoder::~AacCoder() = default;

QString AacCoder::Open(int rate, AVStream* stream) {
  Impl& m = *impl_;
  const AVCodec* codec = Ff().avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return QStringLiteral("no AAC encoder in FFmpeg here");
  AVCodecContext* c = m.coder.encoder = Ff().avcodec_alloc_context3(codec);
  if (!c) return QStringLiteral("out of memory");
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = rate;
  Ff().av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = 192000;
  // The time base is one sample, so the pts counts samples.
  c->time_base = {1, rate};
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const QString error = m.coder.Start(stream, "the AAC encoder", nullptr); !error.isEmpty()) return error;
  if (c->frame_size > 0) m.frameSize = c->frame_size;
  AVFrame* f = m.coder.frame;
  f->format = AV_SAMPLE_FMT_FLTP;
  f->sample_rate = rate;
  f->nb_samples = m.frameSize;
  Ff().av_channel_layout_default(&f->ch_layout, 2);
  if (Ff().av_frame_get_buffer(f, 0) < 0) return QStringLiteral("out of memory");
  return {};
}

bool AacCoder::Push(const std::int16_t* stereo, int samples, const PacketSink& sink) {
  Impl& m = *impl_;
  AVFrame* f = m.coder.frame;
  for (int i = 0; i < samples;) {
    // This runs only when a new frame starts, because the encoder may still hold the buffers of
    // the frame sent last.
    if (m.held == 0 && Ff().av_frame_make_writable(f) < 0) {
      m.coder.error = QStringLiteral("out of memory");
      return false;
    }
    auto* left = reinterpret_cast<float*>(f->data[0]);
    auto* right = reinterpret_cast<float*>(f->data[1]);
    for (; i < samples && m.held < m.frameSize; ++i, ++m.held) {
      // Dividing by 32768 maps the 16-bit range onto [-1, 1).
      left[m.held] = float(stereo[2 * i]) / 32768.0f;
      right[m.held] = float(stereo[2 * i + 1]) / 32768.0f;
    }
    // Example: with a frame size of 1024 and held at 0, a push of 1500 samples sends one frame at
    // pts 0 and leaves pts at 1024. It keeps 476 samples held for the next Push or for Finish.
    if (m.held == m.frameSize) {
      f->nb_samples = m.frameSize;
      f->pts = m.pts;
      m.pts += m.held;
      m.held = 0;
      if (!m.coder.Send(f, sink)) return false;
    }
  }
  return true;
}

bool AacCoder::Finish(const PacketSink& sink) {
  Impl& m = *impl_;
  if (m.held > 0) {
    // The last partial frame goes out with only the samples held.
    m.coder.frame->nb_samples = m.held;
    m.coder.frame->pts = m.pts;
    m.pts += m.held;
    m.held = 0;
    if (!m.coder.Send(m.coder.frame, sink)) return false;
  }
  // A null frame then drains the encoder's remaining packets.
  return m.coder.Send(nullptr, sink);
}

const QString& AacCoder::ErrorText() const { return impl_->coder.error; }

}  // namespace tavrin::exports

/*
 * Wraps one libavcodec decoder with a reused packet and frame, every call going through Ff().
 * OpenVideo and OpenAudio both go through Open, which closes any earlier decoder, allocates the
 * context, packet and frame, lets the caller's lambda set the stream parameters, copies extradata
 * and opens the codec; any failure leaves the object closed. Send copies each packet into a padded
 * buffer before handing it over, and Receive then pulls decoded frames one at a time. SendEnd
 * drains what is held back, and Flush discards it after a seek.
 */
#include "stages/CodecDecoder.h"

#include "ffmpeg/FfmpegLibs.h"

#include <cstring>

namespace tavrin::media {

CodecDecoder::CodecDecoder() = default;

CodecDecoder::~CodecDecoder() { Close(); }

void CodecDecoder::Close() {
  // Nothing to free: an object never opened does not load the libraries.
  if (!frame_ && !packet_ && !context_) return;
  Ff().av_frame_free(&frame_);
  Ff().av_packet_free(&packet_);
  Ff().avcodec_free_context(&context_);
}

bool CodecDecoder::OpenVideo(int codecId, int width, int height, std::span<const std::uint8_t> extradata, int threads) {
  return Open(codecId, extradata, threads, [&](AVCodecContext* c) {
    c->width = width;
    c->height = height;
  });
}

bool CodecDecoder::OpenAudio(int codecId, int sampleRate, int channels, int blockAlign, std::int64_t bitRate,
                             std::span<const std::uint8_t> extradata) {
  return Open(codecId, extradata, 1, [&](AVCodecContext* c) {
    c->sample_rate = sampleRate;
    Ff().av_channel_layout_default(&c->ch_layout, channels);
    c->block_align = blockAlign;
    c->bit_rate = bitRate;
  });
}

bool CodecDecoder::Open(int codecId, std::span<const std::uint8_t> extradata, int threads,
                        const std::function<void(AVCodecContext*)>& setup) {
  // Closing first means reopening frees the previous context, packet and frame instead of leaking
  // them.
  Close();
  const AVCodec* codec = Ff().avcodec_find_decoder(AVCodecID(codecId));
  if (!codec) return false;
  context_ = Ff().avcodec_alloc_context3(codec);
  packet_ = Ff().av_packet_alloc();
  frame_ = Ff().av_frame_alloc();
  if (!context_ || !packet_ || !frame_) {
    Close();
    return false;
  }
  // The caller's parameters, the thread settings and the extradata must all be in the context
  // before avcodec_open2, which reads them.
  setup(context_);
  context_->thread_count = threads;
  // Slice threads add no delay: a picture still comes for its own packet.
  context_->thread_type = FF_THREAD_SLICE;
  if (!extradata.empty()) {
    // The extradata is allocated with av_mallocz, so the context owns it and avcodec_free_context
    // releases it, and its padding is already zero.
    context_->extradata = static_cast<std::uint8_t*>(Ff().av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context_->extradata) {
      Close();
      return false;
    }
    std::memcpy(context_->extradata, extradata.data(), extradata.size());
    context_->extradata_size = int(extradata.size());
  }
  if (Ff().avcodec_open2(context_, codec, nullptr) < 0) {
    Close();
    return false;
  }
  return true;
}

bool CodecDecoder::Send(std::span<const std::uint8_t> packet, std::int64_t time) {
  if (!context_) return false;
  // libavcodec may read a little past the end of the packet; the copy's
  // padding is zero. The buffer only grows, so streaming reuses it.
  if (buffer_.size() < packet.size() + AV_INPUT_BUFFER_PADDING_SIZE)
    buffer_.resize(packet.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(buffer_.data(), packet.data(), packet.size());
  std::memset(buffer_.data() + packet.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
  // packet_ only borrows buffer_; clearing data and size after the send means packet_ never keeps
  // pointing at memory it does not own.
  packet_->data = buffer_.data();
  packet_->size = int(packet.size());
  packet_->pts = time;
  const int sent = Ff().avcodec_send_packet(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  // A negative result also covers AVERROR(EAGAIN), returned when frames must be received before
  // more input is taken.
  return sent >= 0;
}

void CodecDecoder::SendEnd() {
  if (context_) Ff().avcodec_send_packet(context_, nullptr);
}

const AVFrame* CodecDecoder::Receive() {
  if (!context_) return nullptr;
  // Null means no frame yet as well as an error or the end; frame_ is reused, so the next call
  // overwrites what this one returned.
  return Ff().avcodec_receive_frame(context_, frame_) == 0 ? frame_ : nullptr;
}

void CodecDecoder::Flush() {
  if (context_) Ff().avcodec_flush_buffers(context_);
}

const AVFrame* CodecDecoder::DecodeOne(std::span<const std::uint8_t> packet) {
  // The time is 0 because the frame is taken at once; null when the packet is rejected or gives no
  // frame.
  return Send(packet, 0) ? Receive() : nullptr;
}

}  // namespace tavrin::media

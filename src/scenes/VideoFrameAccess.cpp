#include "scenes/VideoFrameAccess.h"

#include "base/IoError.h"
#include "avi/AviReader.h"
#include "filters/PictureSnapshot.h"
#include "stages/CodecDecoder.h"
#include "ffmpeg/FfmpegLibs.h"

#include <QImage>
#include <algorithm>
#include <span>

namespace tavrin {
namespace {

// Larger samples are no DV frame (144000 bytes at most) nor any picture
// this service is meant for; refusing them keeps a damaged index from
// asking for gigabytes.
constexpr std::uint32_t kMaxFrameBytes = 16 * 1024 * 1024;

}  // namespace

struct VideoFrameAccess::Decoder {
  // One thread: each packet then gives its picture at once, with no
  // frames held back between seeks.
  media::CodecDecoder codec;
  const AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;

  Decoder() { codec.OpenVideo(AV_CODEC_ID_DVVIDEO, 0, 0, {}, 1); }
  ~Decoder() { if (scaler) media::Ff().sws_freeContext(scaler); }
  bool Ready() const { return codec.IsOpen(); }
};

VideoFrameAccess::VideoFrameAccess() = default;
VideoFrameAccess::~VideoFrameAccess() = default;

bool VideoFrameAccess::Open(const QString& path) {
  reader_ = std::make_unique<AviReader>();
  stream_ = -1;
  frameSize_ = 0;
  decoded_ = pictureOk_ = false;
  datecode_.reset();
  timecode_.reset();
  error_.clear();
  try {
    if (const AviReadError e = reader_->Open(path)) {
      error_ = e.text;
      return false;
    }
  } catch (const IoError& e) {
    error_ = e.Text();
    return false;
  }
  stream_ = reader_->VideoStream();
  if (stream_ < 0) {
    error_ = QStringLiteral("the file has no video stream");
    return false;
  }
  buffer_.assign(std::min(reader_->MaxSampleSize(stream_), kMaxFrameBytes), 0);
  if (!decoder_) decoder_ = std::make_unique<Decoder>();
  return true;
}

std::uint32_t VideoFrameAccess::FrameCount() const {
  if (!reader_ || stream_ < 0) return 0;
  return std::uint32_t(std::min<std::int64_t>(reader_->FrameCount(), UINT32_MAX));
}

bool VideoFrameAccess::Seek(std::uint32_t frame) {
  frameSize_ = 0;
  decoded_ = pictureOk_ = false;
  datecode_.reset();
  timecode_.reset();
  if (!reader_ || stream_ < 0) return false;
  const std::span<std::uint8_t> room(buffer_);
  try {
    const AviSampleRead r = reader_->ReadSample(stream_, frame, room);
    if (r.error || r.size <= 0) return false;
    frameSize_ = std::size_t(r.size);
  } catch (const IoError&) {
    return false;
  }
  const std::span<const std::uint8_t> bytes(buffer_.data(), frameSize_);
  if (const std::optional<TDatecodeFields> d = ReadDatecode(bytes))
    datecode_ = EncodeDateTime(d->Year, d->Month, d->Day, d->Hour, d->Minute, d->Second);
  timecode_ = ReadTimecode(bytes);
  return true;
}

bool VideoFrameAccess::Decode() {
  if (decoded_) return pictureOk_;
  decoded_ = true;
  if (frameSize_ == 0 || !decoder_ || !decoder_->Ready()) return false;
  decoder_->frame = decoder_->codec.DecodeOne({buffer_.data(), frameSize_});
  pictureOk_ = decoder_->frame != nullptr;
  return pictureOk_;
}

QSize VideoFrameAccess::PictureSize() {
  if (!Decode()) return {};
  return QSize(decoder_->frame->width, decoder_->frame->height);
}

bool VideoFrameAccess::GrabPicture(QImage& target) {
  if (target.isNull() || target.format() != QImage::Format_RGB888 || !Decode()) return false;
  // The picture is taken whole and deinterlaced before it is scaled, as the
  // overlay takes its snapshot: DV is interlaced, and a picture scaled
  // straight from the decoder keeps the comb of every moving edge.
  const AVFrame* frame = decoder_->frame;
  if (picture_.size() != QSize(frame->width, frame->height)) {
    picture_ = QImage(frame->width, frame->height, QImage::Format_RGB888);
    if (picture_.isNull()) return false;
  }
  decoder_->scaler = media::Ff().sws_getCachedContext(decoder_->scaler, frame->width, frame->height,
                                          AVPixelFormat(frame->format), frame->width, frame->height,
                                          AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
  if (!decoder_->scaler) return false;
  std::uint8_t* planes[4] = {picture_.bits(), nullptr, nullptr, nullptr};
  const int strides[4] = {int(picture_.bytesPerLine()), 0, 0, 0};
  if (media::Ff().sws_scale(decoder_->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
    return false;
  return filters::DrawDeinterlacedSnapshot(picture_, target);
}

}  // namespace tavrin

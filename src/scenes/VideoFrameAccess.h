#pragma once
// Frame access over an AVI file: the AVI reader finds and reads frame N,
// the DV packs give its datecode and timecode, and libavcodec's DV decoder
// gives its picture, deinterlaced as the overlay deinterlaces its snapshot.
// Streams in another codec give no packs and no picture.
#include "scenes/FrameAccess.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace tavrin {
class AviReader;

class VideoFrameAccess final : public FrameAccess {
 public:
  VideoFrameAccess();
  ~VideoFrameAccess() override;
  VideoFrameAccess(const VideoFrameAccess&) = delete;
  VideoFrameAccess& operator=(const VideoFrameAccess&) = delete;

  // Opens a video, closing what was open. False, with the reason in
  // ErrorText, for a file that cannot be read or has no video stream.
  bool Open(const QString& path);
  const QString& ErrorText() const { return error_; }
  std::uint32_t FrameCount() const;

  bool Seek(std::uint32_t frame) override;
  std::optional<TDateTime> Datecode() const override { return datecode_; }
  std::optional<TTimecodeFields> Timecode() const override { return timecode_; }
  QSize PictureSize() override;
  bool GrabPicture(QImage& target) override;

 private:
  struct Decoder;
  bool Decode();

  std::unique_ptr<AviReader> reader_;
  std::unique_ptr<Decoder> decoder_;
  int stream_ = -1;
  std::vector<std::uint8_t> buffer_;  // one frame
  std::size_t frameSize_ = 0;         // bytes of the frame in view; 0 when none
  bool decoded_ = false;              // the frame in view went through the decoder
  bool pictureOk_ = false;
  QImage picture_;  // the frame in view, whole, before it is scaled
  std::optional<TDateTime> datecode_;
  std::optional<TTimecodeFields> timecode_;
  QString error_;
};

}  // namespace tavrin

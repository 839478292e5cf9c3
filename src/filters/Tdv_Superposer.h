#pragma once
// The inlay: draws two lines of text (the datecode, the timecode or the
// user's own template, filled from the date detector's record of the frame
// the picture was decoded from) into each decoded 24-bit picture, optionally
// deinterlaces the result, and keeps a deinterlaced snapshot of a finished
// picture for thumbnails and the clipboard.
//
// The owner sets the inlay from its own thread while a pipeline runs; the
// next picture takes the new values. Pins "XForm In" and "XForm Out", both
// 24-bit RGB with a VIDEOINFOHEADER, or both the planar YUV the DV codec
// decodes to (I420, Y41B): the burn-in draws on those so that the pictures
// go back into DV without a colour conversion. Planar pictures are never
// deinterlaced (the deinterlaced picture is the preview's), and their
// snapshot is of the last picture shown after ClearFrameShown.
#include "dv/DvSegments.h"
#include "filters/CaptionRules.h"
#include "filters/InlaySettings.h"
#include "media/TransformFilter.h"

#include <QFont>
#include <QImage>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class QFontMetrics;
class QPainter;

namespace tavrin::filters {

// Where the two lines go: the top-left corner of each line's box.
struct TInlayPlacement {
  int X1 = 0, Y1 = 0;
  int X2 = 0, Y2 = 0;
  friend bool operator==(const TInlayPlacement&, const TInlayPlacement&) = default;
};

// The anchor (`posX`, `posY` in thousandths of the picture) is the bottom of
// the second line; `h` is the character height and `w1`, `w2` the widths of
// the lines. Alignment 0 starts both lines where line 2 is centred on the
// anchor, 1 centres each line on it, 2 ends line 1 where line 2 ends, 3
// centres each line in the picture.
TInlayPlacement PlaceInlay(int width, int height, int posX, int posY, int alignment, int h, int w1, int w2);
// The font size that "auto" gives a picture `width` pixels wide.
int AutoFontSize(int width);
// Pixel height of a font size (negative: pixels; positive: points).
int FontPixelHeight(int size);

class Tdv_Superposer final : public media::TransformFilter {
 public:
  explicit Tdv_Superposer(const Tdv_sceneDetect& detector);

  media::Guid ClassId() const override;

  // The font of both lines; a negative size makes the picture width decide
  // the size at each start of streaming.
  void SetFont(const TInlayFont& font);
  TInlayFont Font() const;
  void SetAlignment(int alignment);  // within kInlayAlignment
  int Alignment() const { return alignment_.load(); }
  // Anchor, within kInlayPosition; setting X leaves the picture-centred
  // alignment for the anchor-centred one.
  void SetPosX(int value);
  void SetPosY(int value);
  int PosX() const { return posX_.load(); }
  int PosY() const { return posY_.load(); }
  void SetShowText(bool on) { showText_ = on; }
  bool ShowText() const { return showText_.load(); }
  void SetWhenMode(TWhenMode mode);
  TWhenMode WhenMode() const;
  void SetDurationSeconds(int seconds);
  // Outline width in pixels, within kInlayBorder, and colour.
  void SetBorderSize(int pixels);
  int BorderSize() const { return borderSize_.load(); }
  void SetBorderColor(const QColor& color);
  void SetDeinterlace(bool on) { deinterlace_ = on; }
  bool Deinterlace() const { return deinterlace_.load(); }
  // Line templates (Template1, Template2), date formats and display shift.
  void SetCaptionSettings(const TCaptionSettings& settings);

  // The preview clears it before it waits for a picture; the next picture
  // sets it once its snapshot is taken.
  void ClearFrameShown() { frameShown_ = false; }
  bool FrameShown() const { return frameShown_.load(); }
  // Pictures handled in the run.
  int FrameCounter() const { return frameCounter_.load(); }
  std::int64_t AvgFrameDuration() const { return avgFrameDuration_.load(); }

  // The video segments of a DV frame of `system` with a macroblock that the
  // last picture's inlay changed (its drawn box: letters, outline and
  // margin); every other pixel went out as it came in. None when the
  // pictures are not the whole planar pictures of that system, where no
  // such promise holds. Follows the box, so it is worked out again only
  // when the caption's box moves; read on the pipeline's thread.
  const DvSegmentSet* TouchedSegments(DvSystem system) const;
  // For a chain that puts the source's bytes back into every untouched
  // segment of the frames encoded from these pictures (and keeps the source
  // frames whole in the detector): the macroblocks of those segments go out
  // flat grey, which the DV encoder compresses in far less time, since its
  // work there is thrown away. Only while the detector holds the source
  // frame of the picture's system; set between runs.
  void SetBlankUntouched(bool on) { blankUntouched_ = on; }

  // The snapshot drawn scaled to the target's size.
  void DrawSnapshot(QImage& target);
  // A fresh snapshot of the picture being drawn, then drawn like above.
  void TakeSnapshot(QImage& target);

  media::HRESULT CheckInputType(const media::MediaType& type) override;
  media::HRESULT CheckTransform(const media::MediaType& in, const media::MediaType& out) override;
  media::HRESULT GetMediaType(int position, media::MediaType* type) override;
  media::HRESULT DecideBufferSize(media::SampleAllocator& allocator, media::AllocatorProperties* request) override;
  media::HRESULT StartStreaming() override;
  media::HRESULT Transform(media::MediaSample& in, media::MediaSample& out) override;

 private:
  // What one picture needs of the settings, taken once per picture.
  struct FrameSettings {
    bool show = false;
    TCaptionSettings caption;
    QFont font;
    int fontSize = 0;
    QColor color;
    QColor borderColor;
    int posX = 0, posY = 0, alignment = 0, border = 0;
  };
  // The layout of planar YUV pictures: the chroma planes are the width
  // >> shiftX and the height >> shiftY.
  struct Planar {
    bool on = false;
    int shiftX = 0, shiftY = 0;
    std::int64_t bytes = 0;
  };
  static QFont MakeFont(const TInlayFont& font);
  void ResizePictures(int width, int height);
  void SnapshotWorkPicture();
  media::HRESULT DrawFrame(media::MediaSample& in, media::MediaSample& out);
  media::HRESULT DrawPlanarFrame(const QRect& box, media::MediaSample& in, media::MediaSample& out);
  // Draws both lines into the inlay layer; the box of the picture they
  // cover, empty when nothing is drawn.
  QRect RenderInlay(const FrameSettings& s, const QString& text1, const QString& text2);
  void DrawLine(QPainter& painter, const FrameSettings& s, int x, int top, const QString& text);
  void DrawOutline(const QFontMetrics& metrics, const FrameSettings& s, int x, int baseline, const QString& text);
  void BlendIntoWorkPicture(const QRect& box);
  void BlendIntoPlanes(const QRect& box, std::uint8_t* picture) const;
  void PlanarToWorkPicture(const std::uint8_t* picture);

  const Tdv_sceneDetect& detector_;

  mutable std::mutex settingsLock_;
  TInlayFont font_{QStringLiteral("Ariale"), -21, Qt::white, true, false, false};
  bool autoFontSize_ = false;
  QFont qfont_ = MakeFont(font_);
  int streamWidth_ = 0;
  QColor borderColor_ = Qt::black;
  TCaptionSettings caption_;
  TWhenCountdown when_;

  std::atomic<bool> showText_{true};
  std::atomic<int> posX_{900};
  std::atomic<int> posY_{900};
  std::atomic<int> alignment_{2};
  std::atomic<int> borderSize_{0};
  std::atomic<bool> deinterlace_{false};
  std::atomic<bool> frameShown_{false};
  std::atomic<int> frameCounter_{0};
  std::atomic<std::int64_t> avgFrameDuration_{0};

  // Pictures and work memory, sized at start of streaming.
  std::mutex pictureLock_;
  bool topDown_ = false;
  Planar planar_;
  QImage workPicture_;
  // The lines as drawn over a transparent picture (premultiplied), blended
  // into each picture inside the box they cover.
  QImage inlay_;
  // What the layer holds: the lines and how they were drawn. A picture
  // whose lines are drawn the same way (a datecode changes once a second)
  // takes the layer as it is.
  struct Drawn {
    QString text1, text2;
    QFont font;
    QColor color, borderColor;
    int fontSize = 0, posX = 0, posY = 0, alignment = 0, border = 0;
    QRect box;
    bool operator==(const Drawn& o) const {
      return text1 == o.text1 && text2 == o.text2 && font == o.font && color == o.color &&
             borderColor == o.borderColor && fontSize == o.fontSize && posX == o.posX && posY == o.posY &&
             alignment == o.alignment && border == o.border;
    }
  };
  Drawn drawn_;
  // The segments the box covers, for the DV system of the pictures (when
  // they are one system's whole planar pictures).
  std::optional<DvSystem> segmentSystem_;
  QRect touchedBox_;
  DvSegmentSet touched_;
  // The untouched macroblocks as runs of samples (offset in the planar
  // picture, count) to blank; made when the touched segments change, in
  // memory taken when streaming starts. `kept_` marks the 16 x 8 cells of
  // the touched macroblocks, the unit both systems' macroblocks are cut in.
  void MakeBlankRuns();
  bool blankUntouched_ = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blankRuns_;
  std::vector<std::uint8_t> kept_;
  QImage snapshot_;
  std::vector<std::uint8_t> combMask_;
  std::vector<std::uint8_t> keptMask_;
  // The text's coverage and its spread along rows, for the outline.
  QImage outlineMask_;
  std::vector<std::uint8_t> spread_;
  TCaptionParts parts_;
};

}  // namespace tavrin::filters

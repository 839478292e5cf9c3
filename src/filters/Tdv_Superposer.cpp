/*
 * Draws a two-line caption, built from the date detector's info on the last frame, into each video
 * frame passing through, which is either bottom-up or top-down 24-bit RGB or planar I420 or Y41B.
 * StartStreaming sizes the work pictures and masks from the input format and, for planar pictures
 * the size and subsampling of a DV system, picks that system so caption boxes can be mapped to DV
 * segments. Transform and DrawFrame read the settings under settingsLock_, render the text into a
 * premultiplied layer cached in drawn_, then blend it into an RGB copy of the frame or straight
 * into the output planes. TouchedSegments hands the segments the caption covers to Tdv_DVheader,
 * and pictureLock_ keeps the preview snapshots consistent with streaming.
 */
#include "filters/Tdv_Superposer.h"

#include "filters/DeinterlacePicture.h"
#include "filters/FilterIdentity.h"
#include "filters/PictureSnapshot.h"
#include "media/SampleAllocator.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace tavrin::filters {

using namespace tavrin::media;

namespace {

// Larger pictures than any video this program meets are refused as damaged
// formats rather than allocated.
constexpr int kMaxPictureSide = 16384;

// Only this one RGB layout is accepted; whether rows run top-down or bottom-up is read later from
// the sign of the height.
bool IsRgbVideoInfo(const MediaType& type) {
  return type.majorType == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_RGB24 &&
         type.formatType == FORMAT_VideoInfo;
}

// The chroma subsampling of the planar YUV pictures the DV codec decodes
// to; none for other types.
std::optional<std::pair<int, int>> PlanarShifts(const MediaType& type) {
  if (type.majorType != MEDIATYPE_Video || type.formatType != FORMAT_VideoInfo) return std::nullopt;
  // Halved both ways: a 720 x 576 I420 picture has two 360 x 288 chroma planes.
  if (type.subtype == MEDIASUBTYPE_I420) return std::pair{1, 1};
  // A quarter across at full height: a 720 x 480 Y41B picture has two 180 x 480 chroma planes.
  if (type.subtype == MEDIASUBTYPE_Y41B) return std::pair{2, 0};
  return std::nullopt;
}

// Both systems' macroblocks are cut along a grid of 16 x 8 luma cells.
constexpr int kCellWidth = 16, kCellHeight = 8;
// Mid grey in luma and no colour: a block of it is all DC.
constexpr std::uint8_t kBlankSample = 128;

// The same test serves the input and the output type.
bool IsAcceptedPicture(const MediaType& type) { return IsRgbVideoInfo(type) || PlanarShifts(type).has_value(); }

std::uint8_t Clamp255(int value) { return std::uint8_t(std::clamp(value, 0, 255)); }

// Width and height of a picture format; none for a missing or unusable one.
std::optional<std::pair<int, int>> PictureSize(const VideoInfoHeader& info) {
  const std::int64_t width = info.bmi.width;
  // The sign of the height only gives the row order; it is widened before taking its absolute
  // value so the most negative 32-bit height stays representable.
  const std::int64_t height = std::llabs(std::int64_t(info.bmi.height));
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;
  return std::pair{int(width), int(height)};
}

// Passes the image's own pixel pointer, stride and size to the deinterlacer.
ConstPicture24 RowsOf(const QImage& image) {
  return {image.constBits(), image.bytesPerLine(), image.width(), image.height()};
}

}  // namespace

TInlayPlacement PlaceInlay(int width, int height, int posX, int posY, int alignment, int h, int w1, int w2) {
  const int ax = int(std::int64_t(width) * posX / kInlayPosition.max);
  const int ay = int(std::int64_t(height) * posY / kInlayPosition.max);
  TInlayPlacement p;
  p.Y1 = ay - 2 * h;
  p.Y2 = ay - h;
  p.X2 = ax - w2 / 2;
  switch (alignment) {
    case 0:
      p.X1 = ax - w2 / 2;
      break;
    case 1:
      p.X1 = ax - w1 / 2;
      break;
    case 3:
      p.X1 = (width - w1) / 2;
      p.X2 = (width - w2) / 2;
      break;
    default:
      p.X1 = ax + w2 / 2 - w1;
      break;
  }
  return p;
}

// Negative, meaning pixels: 720 gives -21 and 1440 gives -42; integer division rounds down, so 360
// gives -10.
int AutoFontSize(int width) { return -(width * 21 / 720); }

int FontPixelHeight(int size) {
  // Points are taken at 96 pixels an inch, the resolution the sizes were
  // chosen on.
  const int pixels = size < 0 ? -size : (size * 96 + 36) / 72;
  // Example: 12 points give (1152 + 36) / 72 = 16 pixels; -21 gives 21; size 0 gives the floor of
  // 1.
  return std::max(1, pixels);
}

Tdv_Superposer::Tdv_Superposer(const Tdv_sceneDetect& detector) : detector_(detector) {}

Guid Tdv_Superposer::ClassId() const { return kSuperposerIdentity.classId; }

void Tdv_Superposer::SetFont(const TInlayFont& font) {
  std::lock_guard lock(settingsLock_);
  font_ = font;
  // A negative size means automatic: StartStreaming recomputes it from each stream's width, and
  // font_.Size then holds the computed pixel value.
  autoFontSize_ = font.Size < 0;
  // While a stream is known, "auto" takes effect at once (a paused preview
  // redraws with it).
  if (autoFontSize_ && streamWidth_ > 0) font_.Size = AutoFontSize(streamWidth_);
  qfont_ = MakeFont(font_);
}

TInlayFont Tdv_Superposer::Font() const {
  std::lock_guard lock(settingsLock_);
  return font_;
}

// Position, alignment and border setters take no lock; DrawFrame reads these members directly.
void Tdv_Superposer::SetAlignment(int alignment) { alignment_ = kInlayAlignment.Clamp(alignment); }

void Tdv_Superposer::SetPosX(int value) {
  posX_ = kInlayPosition.Clamp(value);
  // Centred in the picture ignores X: a chosen X means centred on it.
  int centred = 3;
  // Only alignment 3 is swapped for 1; the compare-and-swap leaves every other alignment as it
  // was.
  alignment_.compare_exchange_strong(centred, 1);
}

void Tdv_Superposer::SetPosY(int value) { posY_ = kInlayPosition.Clamp(value); }

void Tdv_Superposer::SetWhenMode(TWhenMode mode) {
  std::lock_guard lock(settingsLock_);
  when_.SetWhenMode(mode);
}

TWhenMode Tdv_Superposer::WhenMode() const {
  std::lock_guard lock(settingsLock_);
  return when_.Mode();
}

void Tdv_Superposer::SetDurationSeconds(int seconds) {
  std::lock_guard lock(settingsLock_);
  // Uses the frame duration of the last started stream; StartStreaming replaces it for the next
  // run.
  when_.SetDurationSeconds(seconds, avgFrameDuration_);
}

void Tdv_Superposer::SetBorderSize(int pixels) { borderSize_ = kInlayBorder.Clamp(pixels); }

void Tdv_Superposer::SetBorderColor(const QColor& color) {
  std::lock_guard lock(settingsLock_);
  borderColor_ = color;
}

void Tdv_Superposer::SetCaptionSettings(const TCaptionSettings& settings) {
  std::lock_guard lock(settingsLock_);
  caption_ = settings;
}

// Every size ends as a pixel size, so point and automatic sizes draw the same way.
QFont Tdv_Superposer::MakeFont(const TInlayFont& font) {
  QFont f(font.Name);
  f.setPixelSize(FontPixelHeight(font.Size));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  return f;
}

HRESULT Tdv_Superposer::CheckInputType(const MediaType& type) {
  return IsAcceptedPicture(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Tdv_Superposer::CheckTransform(const MediaType& in, const MediaType& out) {
  // No conversion is offered: the output must carry the input's subtype.
  return IsAcceptedPicture(in) && in.subtype == out.subtype && IsAcceptedPicture(out) ? S_OK
                                                                                       : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Tdv_Superposer::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = Input()->ConnectionType();
  std::optional<VideoInfoHeader> info = type->VideoInfo();
  if (!info || !IsRgbVideoInfo(*type)) return S_OK;
  // The rows of a 24-bit picture are padded to 4 bytes.
  const std::int64_t size = Dib24RowBytes(info->bmi.width) * std::llabs(std::int64_t(info->bmi.height));
  // Clamped into the 32-bit field so a huge product cannot wrap.
  info->bmi.sizeImage = std::uint32_t(std::clamp<std::int64_t>(size, 0, UINT32_MAX));
  info->Write(std::span<std::uint8_t, VideoInfoHeader::kSize>(type->format.data(), VideoInfoHeader::kSize));
  // A fixed sample size has to match the image size just written.
  if (type->fixedSizeSamples) type->sampleSize = info->bmi.sizeImage;
  return S_OK;
}

// Asks for as many buffers as the upstream allocator has and at least as large, grown to the
// output image size, each at least 1. The allocator may grant less than asked; that is reported as
// E_FAIL.
HRESULT Tdv_Superposer::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties*) {
  if (!Input()->IsConnected() || !Input()->Allocator()) return E_UNEXPECTED;
  const AllocatorProperties upstream = Input()->Allocator()->GetProperties();
  AllocatorProperties want;
  want.buffers = std::max(1, upstream.buffers);
  want.bufferSize = std::max(1, upstream.bufferSize);
  if (const std::optional<VideoInfoHeader> info = Output()->ConnectionType().VideoInfo())
    want.bufferSize = std::max(want.bufferSize, std::int32_t(std::min<std::uint32_t>(info->bmi.sizeImage, INT32_MAX)));
  AllocatorProperties got;
  const HRESULT hr = allocator.SetProperties(want, &got);
  if (Failed(hr)) return hr;
  return got.buffers < want.buffers || got.bufferSize < want.bufferSize ? E_FAIL : S_OK;
}

void Tdv_Superposer::ResizePictures(int width, int height) {
  // Same size keeps every picture, mask and the layer as they are, so restarting a stream of one
  // size reallocates nothing.
  if (workPicture_.width() == width && workPicture_.height() == height) return;
  workPicture_ = QImage(width, height, QImage::Format_BGR888);
  workPicture_.fill(Qt::black);
  snapshot_ = workPicture_.copy();
  // The masks and spread_ hold one byte per pixel, indexed row * width + column.
  combMask_.assign(std::size_t(width) * std::size_t(height), 0);
  keptMask_.assign(combMask_.size(), 0);
  outlineMask_ = QImage(width, height, QImage::Format_Alpha8);
  spread_.assign(combMask_.size(), 0);
  inlay_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  inlay_.fill(Qt::transparent);
}

// The frame counter restarts with each run. S_FALSE without a usable size leaves the pictures as
// they were; a picture never sized has width 0, which DrawFrame refuses.
HRESULT Tdv_Superposer::StartStreaming() {
  frameCounter_ = 0;
  const std::optional<VideoInfoHeader> info = Input()->ConnectionType().VideoInfo();
  const std::optional<std::pair<int, int>> size = info ? PictureSize(*info) : std::nullopt;
  if (!size) return S_FALSE;
  {
    std::lock_guard pictures(pictureLock_);
    topDown_ = info->bmi.height < 0;
    planar_ = {};
    if (const auto shifts = PlanarShifts(Input()->ConnectionType())) {
      const int w = size->first, h = size->second;
      // Odd sizes cannot be subsampled: an I420 picture 721 pixels wide is refused.
      if (w % (1 << shifts->first) || h % (1 << shifts->second)) return E_FAIL;
      // Luma plus two chroma planes: 720 x 576 I420 is 414720 + 2 x 103680 = 622080 bytes.
      planar_ = {true, shifts->first, shifts->second,
                 std::int64_t(w) * h + 2 * std::int64_t(w >> shifts->first) * (h >> shifts->second)};
    }
    ResizePictures(size->first, size->second);
    drawn_ = {};
    segmentSystem_.reset();
    for (const DvSystem system : {DvSystem::System625_50, DvSystem::System525_60}) {
      const DvSegmentMap& map = DvSegments(system);
      const auto shifts = PlanarShifts(Input()->ConnectionType());
      // 625/50 DV is taken as 4:2:0 and 525/60 as 4:1:1; a system is chosen only when subsampling
      // and size both match its segment map.
      const std::pair<int, int> own = system == DvSystem::System625_50 ? std::pair{1, 1} : std::pair{2, 0};
      if (planar_.on && shifts == own && size->first == map.width && size->second == map.height)
        segmentSystem_ = system;
    }
    touchedBox_ = {};
    touched_.reset();
    blankRuns_.clear();
    if (segmentSystem_) {
      // At worst every other cell of a row is blanked, in each of its 8
      // luma rows and the chroma rows below them.
      const int columns = size->first / kCellWidth, rows = size->second / kCellHeight;
      kept_.assign(std::size_t(columns) * std::size_t(rows), 0);
      blankRuns_.reserve(std::size_t(rows) * std::size_t(columns / 2 + 1) * kCellHeight * 3);
      MakeBlankRuns();
    }
  }
  // Font and timing are updated under the settings lock after the picture lock is released.
  std::lock_guard lock(settingsLock_);
  streamWidth_ = size->first;
  if (autoFontSize_) {
    font_.Size = AutoFontSize(size->first);
    qfont_ = MakeFont(font_);
  }
  avgFrameDuration_ = info->avgTimePerFrame;
  when_.Restart();
  return S_OK;
}

// top is the line's top edge; the outline goes down first so the text's own colour is painted over
// it.
void Tdv_Superposer::DrawLine(QPainter& painter, const FrameSettings& s, int x, int top, const QString& text) {
  if (text.isEmpty()) return;
  const int baseline = top + painter.fontMetrics().ascent();
  if (s.border > 0) DrawOutline(painter.fontMetrics(), s, x, baseline, text);
  painter.setPen(s.color);
  painter.drawText(x, baseline, text);
}

void Tdv_Superposer::DrawOutline(const QFontMetrics& metrics, const FrameSettings& s, int x, int baseline,
                                 const QString& text) {
  // The outline is the text's coverage spread by `b` pixels in every
  // direction (the look of the text drawn at each offset of a square of
  // side 2b + 1), spread along rows and then along columns.
  const int b = s.border;
  // The text's measured bounds at its baseline, grown by the outline width plus one and clipped to
  // the mask.
  const QRect box = metrics.boundingRect(text)
                        .translated(x, baseline)
                        .adjusted(-b - 1, -b - 1, b + 1, b + 1)
                        .intersected(outlineMask_.rect());
  if (box.isEmpty()) return;
  // The mask is shared by both lines and every frame, so its box is cleared before the text is
  // drawn.
  for (int row = box.top(); row <= box.bottom(); ++row)
    std::memset(outlineMask_.scanLine(row) + box.left(), 0, std::size_t(box.width()));
  {
    QPainter mask(&outlineMask_);
    mask.setClipRect(box);
    mask.setRenderHint(QPainter::TextAntialiasing);
    mask.setFont(s.font);
    mask.setPen(Qt::black);
    mask.drawText(x, baseline, text);
  }
  const int w = outlineMask_.width();
  // Horizontal pass: each pixel takes the highest coverage within b columns on either side, inside
  // the box, written into spread_ at the picture's row stride.
  for (int row = box.top(); row <= box.bottom(); ++row) {
    const std::uint8_t* in = outlineMask_.constScanLine(row);
    std::uint8_t* out = spread_.data() + std::ptrdiff_t(row) * w;
    for (int col = box.left(); col <= box.right(); ++col) {
      std::uint8_t m = 0;
      for (int k = std::max(box.left(), col - b); k <= std::min(box.right(), col + b); ++k) m = std::max(m, in[k]);
      out[col] = m;
    }
  }
  const int red = s.borderColor.red(), green = s.borderColor.green(), blue = s.borderColor.blue();
  // Vertical pass over spread_: with b = 2 every pixel takes the highest coverage of a 5 x 5
  // square around it.
  for (int row = box.top(); row <= box.bottom(); ++row) {
    QRgb* pixel = reinterpret_cast<QRgb*>(inlay_.scanLine(row)) + box.left();
    const int first = std::max(box.top(), row - b), last = std::min(box.bottom(), row + b);
    for (int col = box.left(); col <= box.right(); ++col, ++pixel) {
      int a = 0;
      for (int k = first; k <= last; ++k) a = std::max<int>(a, spread_[std::size_t(k) * std::size_t(w) + std::size_t(col)]);
      if (a == 0) continue;
      // The outline's colour over what the layer holds, premultiplied.
      const QRgb under = *pixel;
      // Example: full coverage (a = 255) yields the border colour at alpha 255 whatever lay under;
      // a = 0 pixels were skipped above.
      const auto over = [a](int colour, int below) { return (colour * a + below * (255 - a) + 127) / 255; };
      *pixel = qRgba(over(red, qRed(under)), over(green, qGreen(under)), over(blue, qBlue(under)),
                     a + (qAlpha(under) * (255 - a) + 127) / 255);
    }
  }
}

QRect Tdv_Superposer::RenderInlay(const FrameSettings& s, const QString& text1, const QString& text2) {
  Drawn wanted{text1, text2, s.font, s.color, s.borderColor, s.fontSize, s.posX, s.posY, s.alignment, s.border, {}};
  // Nothing that shapes the layer has changed, so the previous layer and its box are reused.
  if (wanted == drawn_) return drawn_.box;
  drawn_ = {};  // a layer left half drawn by a failure is drawn again
  const QFontMetrics metrics(s.font, &inlay_);
  const int w1 = metrics.horizontalAdvance(text1), w2 = metrics.horizontalAdvance(text2);
  const TInlayPlacement p =
      PlaceInlay(inlay_.width(), inlay_.height(), s.posX, s.posY, s.alignment, FontPixelHeight(s.fontSize), w1, w2);
  // Glyphs may reach a little past their measured box when smoothed.
  const int margin = s.border + 2;
  QRect box;
  // Each line covers both its glyph bounds and its advance box of one line height, grown by the
  // margin.
  const auto cover = [&](int x, int top, int width, const QString& text) {
    if (text.isEmpty()) return;
    const QRect glyphs = metrics.boundingRect(text).translated(x, top + metrics.ascent());
    box |= (glyphs | QRect(x, top, width, metrics.height())).adjusted(-margin, -margin, margin, margin);
  };
  cover(p.X1, p.Y1, w1, text1);
  cover(p.X2, p.Y2, w2, text2);
  box &= inlay_.rect();
  // Nothing on screen: recorded as drawn so the next identical frame returns at once with an empty
  // box.
  if (box.isEmpty()) {
    drawn_ = std::move(wanted);
    return {};
  }
  // Only the new box is cleared; the blend steps read nothing of the layer outside the box they
  // are given.
  for (int row = box.top(); row <= box.bottom(); ++row)
    std::memset(inlay_.scanLine(row) + box.left() * 4, 0, std::size_t(box.width()) * 4);
  QPainter painter(&inlay_);
  painter.setClipRect(box);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setFont(s.font);
  DrawLine(painter, s, p.X1, p.Y1, text1);
  DrawLine(painter, s, p.X2, p.Y2, text2);
  painter.end();
  wanted.box = box;
  drawn_ = std::move(wanted);
  return box;
}

// Premultiplied over: result = layer + picture x (255 - alpha) / 255, rounded. Format_BGR888 holds
// blue first, like the 24-bit sample rows, so pixel[0] takes the blue term.
void Tdv_Superposer::BlendIntoWorkPicture(const QRect& box) {
  for (int row = box.top(); row <= box.bottom(); ++row) {
    const QRgb* layer = reinterpret_cast<const QRgb*>(inlay_.constScanLine(row)) + box.left();
    std::uint8_t* pixel = workPicture_.scanLine(row) + box.left() * 3;
    for (int col = box.left(); col <= box.right(); ++col, ++layer, pixel += 3) {
      const int a = qAlpha(*layer);
      if (a == 0) continue;
      pixel[0] = Clamp255(qBlue(*layer) + (pixel[0] * (255 - a) + 127) / 255);
      pixel[1] = Clamp255(qGreen(*layer) + (pixel[1] * (255 - a) + 127) / 255);
      pixel[2] = Clamp255(qRed(*layer) + (pixel[2] * (255 - a) + 127) / 255);
    }
  }
}

void Tdv_Superposer::BlendIntoPlanes(const QRect& box, std::uint8_t* picture) const {
  // BT.601 with video levels, as DV stores its pictures. The layer is
  // premultiplied: its colour terms already carry the coverage, and the
  // level offsets (16, 128) are weighted by it.
  const int width = inlay_.width(), height = inlay_.height();
  const int chromaWidth = width >> planar_.shiftX, chromaHeight = height >> planar_.shiftY;
  std::uint8_t* luma = picture;
  std::uint8_t* cb = picture + std::ptrdiff_t(width) * height;
  std::uint8_t* cr = cb + std::ptrdiff_t(chromaWidth) * chromaHeight;
  for (int row = box.top(); row <= box.bottom(); ++row) {
    const QRgb* layer = reinterpret_cast<const QRgb*>(inlay_.constScanLine(row)) + box.left();
    std::uint8_t* y = luma + std::ptrdiff_t(row) * width + box.left();
    for (int col = box.left(); col <= box.right(); ++col, ++layer, ++y) {
      const int a = qAlpha(*layer);
      if (a == 0) continue;
      // Dividing by 65280 (255 x 256) gives Y = y x (255 - a) / 255 + 16a / 255 + term / 256,
      // rounded by the half denominator 32640. Example: opaque white makes term 56100, so Y = 0 +
      // 16 + 219 = 235.
      const int term = 66 * qRed(*layer) + 129 * qGreen(*layer) + 25 * qBlue(*layer);
      *y = Clamp255((*y * (255 - a) * 256 + 16 * a * 256 + term * 255 + 32640) / 65280);
    }
  }
  // Each chroma sample covers a block of pixels: the block's coverage and
  // colour terms are summed. Pixels outside the box are transparent.
  const int blockWidth = 1 << planar_.shiftX, blockHeight = 1 << planar_.shiftY;
  const int n = blockWidth * blockHeight;
  // Visits only chroma samples whose block meets the box, kept inside the plane.
  for (int cy = box.top() >> planar_.shiftY; cy <= box.bottom() >> planar_.shiftY && cy < chromaHeight; ++cy) {
    for (int cx = box.left() >> planar_.shiftX; cx <= box.right() >> planar_.shiftX && cx < chromaWidth; ++cx) {
      int sumA = 0, sumU = 0, sumV = 0;
      for (int dy = 0; dy < blockHeight; ++dy) {
        const int row = (cy << planar_.shiftY) + dy;
        if (row < box.top() || row > box.bottom()) continue;
        const QRgb* layer = reinterpret_cast<const QRgb*>(inlay_.constScanLine(row));
        for (int dx = 0; dx < blockWidth; ++dx) {
          const int col = (cx << planar_.shiftX) + dx;
          if (col < box.left() || col > box.right()) continue;
          const QRgb p = layer[col];
          if (qAlpha(p) == 0) continue;
          sumA += qAlpha(p);
          sumU += -38 * qRed(p) - 74 * qGreen(p) + 112 * qBlue(p);
          sumV += 112 * qRed(p) - 94 * qGreen(p) - 18 * qBlue(p);
        }
      }
      if (sumA == 0) continue;
      // The picture keeps the share (255n - sumA) / 255n; coverage pulls toward 128 and the colour
      // sums add sum / 256n. Opaque white gives both sums 0, because each chroma row of
      // coefficients adds up to zero, so the sample becomes 128.
      const std::int64_t den = std::int64_t(65280) * n;
      const auto blend = [&](std::uint8_t& sample, int sum) {
        const std::int64_t num = std::int64_t(sample) * (255 * n - sumA) * 256 + std::int64_t(128) * sumA * 256 +
                                 std::int64_t(sum) * 255;
        sample = Clamp255(int((num + den / 2) / den));
      };
      blend(cb[std::ptrdiff_t(cy) * chromaWidth + cx], sumU);
      blend(cr[std::ptrdiff_t(cy) * chromaWidth + cx], sumV);
    }
  }
}

// Fixed-point BT.601 back to RGB: Y 235 gives 298 x 219 + 128 = 65390, shifted right 8 to 255.
// Each chroma sample is reused for every pixel of its block.
void Tdv_Superposer::PlanarToWorkPicture(const std::uint8_t* picture) {
  const int width = workPicture_.width(), height = workPicture_.height();
  const int chromaWidth = width >> planar_.shiftX, chromaHeight = height >> planar_.shiftY;
  const std::uint8_t* cb = picture + std::ptrdiff_t(width) * height;
  const std::uint8_t* cr = cb + std::ptrdiff_t(chromaWidth) * chromaHeight;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* y = picture + std::ptrdiff_t(row) * width;
    const std::ptrdiff_t chromaRow = std::ptrdiff_t(row >> planar_.shiftY) * chromaWidth;
    std::uint8_t* pixel = workPicture_.scanLine(row);
    for (int col = 0; col < width; ++col, pixel += 3) {
      const int c = 298 * (y[col] - 16) + 128;
      const int d = cb[chromaRow + (col >> planar_.shiftX)] - 128;
      const int e = cr[chromaRow + (col >> planar_.shiftX)] - 128;
      pixel[0] = Clamp255((c + 516 * d) >> 8);
      pixel[1] = Clamp255((c - 100 * d - 208 * e) >> 8);
      pixel[2] = Clamp255((c + 409 * e) >> 8);
    }
  }
}

// The masks are scratch space for the deinterlacer; only snapshot_ is the result.
void Tdv_Superposer::SnapshotWorkPicture() {
  const int w = workPicture_.width(), h = workPicture_.height();
  DeinterlacePicture(RowsOf(workPicture_), Picture24{snapshot_.bits(), snapshot_.bytesPerLine(), w, h},
                     PictureMask{combMask_.data(), w, w, h}, PictureMask{keptMask_.data(), w, w, h});
}

HRESULT Tdv_Superposer::Transform(MediaSample& in, MediaSample& out) {
  std::int64_t mediaStart = 0, mediaStop = 0;
  // Samples with no media time are numbered by frameCounter_, which counts every frame, failed
  // ones too.
  if (Failed(in.GetMediaTime(&mediaStart, &mediaStop))) {
    mediaStart = frameCounter_;
    mediaStop = mediaStart + 1;
    out.SetMediaTime(&mediaStart, &mediaStop);
  }
  const HRESULT hr = DrawFrame(in, out);
  ++frameCounter_;
  return hr;
}

HRESULT Tdv_Superposer::DrawFrame(MediaSample& in, MediaSample& out) {
  // The whole frame is drawn under the picture lock so snapshot calls never see a half-updated
  // picture.
  std::lock_guard pictures(pictureLock_);
  const int w = workPicture_.width(), h = workPicture_.height();
  const std::ptrdiff_t stride = Dib24RowBytes(w);
  const std::int64_t bytes = planar_.on ? planar_.bytes : std::int64_t(stride) * h;
  // Refuses a stream never sized and samples smaller than one picture.
  if (w == 0 || in.GetActualDataLength() < bytes || out.GetSize() < bytes) return E_FAIL;

  const TDVFrameInfo info = detector_.LastFrameInfo();
  FrameSettings s;
  {
    std::lock_guard lock(settingsLock_);
    // The display timing advances once per frame, before deciding whether text shows, whatever the
    // outcome.
    when_.Step(info.HasDatecode, info.Datecode);
    s.show = showText_ && when_.Showing();
    if (s.show) {
      s.caption = caption_;
      s.font = qfont_;
      s.fontSize = font_.Size;
      s.color = font_.Color;
      s.borderColor = borderColor_;
    }
  }
  QRect box;
  if (s.show) {
    s.posX = posX_;
    s.posY = posY_;
    s.alignment = alignment_;
    s.border = borderSize_;
    try {
      // parts_ is reused from frame to frame; any exception thrown while building or drawing
      // leaves this frame without text.
      MakeCaptionParts(info, s.caption, parts_);
      box = RenderInlay(s, FillCaption(s.caption.Template1, parts_), FillCaption(s.caption.Template2, parts_));
    } catch (const std::exception&) {
      // A picture whose inlay cannot be made goes out without it.
      box = {};
    }
  }
  // Segments are recomputed only when the box moves or changes size; an empty box touches none,
  // and the blank runs follow the new set.
  if (segmentSystem_ && box != touchedBox_) {
    touched_ = box.isEmpty() ? DvSegmentSet{}
                             : DvSegments(*segmentSystem_).Covering(box.x(), box.y(), box.width(), box.height());
    touchedBox_ = box;
    MakeBlankRuns();
  }
  if (planar_.on) return DrawPlanarFrame(box, in, out);

  const std::size_t rowBytes = std::size_t(w) * 3;
  // Bottom-up rows are stored last row first: with h 576, picture row 0 is sample row 575.
  const auto sampleRow = [&](std::uint8_t* base, int r) { return base + (topDown_ ? r : h - 1 - r) * stride; };
  for (int r = 0; r < h; ++r) std::memcpy(workPicture_.scanLine(r), sampleRow(in.GetPointer(), r), rowBytes);
  if (!box.isEmpty()) BlendIntoWorkPicture(box);

  // Read once so the snapshot and the choice of picture agree for this frame.
  const bool deinterlace = deinterlace_;
  if (deinterlace) SnapshotWorkPicture();
  const QImage& picture = deinterlace ? snapshot_ : workPicture_;
  for (int r = 0; r < h; ++r) std::memcpy(sampleRow(out.GetPointer(), r), picture.constScanLine(r), rowBytes);
  if (Failed(out.SetActualDataLength(std::int32_t(bytes)))) return E_FAIL;

  // The first frame shown also fills the snapshot, so a preview has a picture before any
  // TakeSnapshot.
  if (!frameShown_) {
    if (!deinterlace) SnapshotWorkPicture();
    frameShown_ = true;
  }
  return S_OK;
}

HRESULT Tdv_Superposer::DrawPlanarFrame(const QRect& box, MediaSample& in, MediaSample& out) {
  std::uint8_t* picture = out.GetPointer();
  // The input is copied whole and the caption blended into the output in place; the RGB work
  // picture is converted only for the first frame.
  std::memcpy(picture, in.GetPointer(), std::size_t(planar_.bytes));
  if (!box.isEmpty()) BlendIntoPlanes(box, picture);
  if (Failed(out.SetActualDataLength(std::int32_t(planar_.bytes)))) return E_FAIL;
  if (!frameShown_) {
    PlanarToWorkPicture(picture);
    SnapshotWorkPicture();
    frameShown_ = true;
  }
  // Only while the detector keeps whole frames of this system's size are untouched cells
  // flattened; those are the segments Tdv_DVheader can give the source's bytes back.
  if (blankUntouched_ && segmentSystem_ &&
      detector_.KeptFrame().size() == DvSystemFacts(*segmentSystem_).frameSize) {
    for (const auto& [offset, count] : blankRuns_) std::memset(picture + offset, kBlankSample, count);
  }
  return S_OK;
}

// Marks each 16 x 8 cell covered by a macroblock of a touched segment, then turns each run of
// unmarked cells in a cell row into one byte run per luma row and per chroma row of Cb and Cr.
// Example, 625/50 I420, three cells from column 2: luma x 32 n 48 over 8 rows, chroma x 16 n 24
// over 4 rows per plane.
void Tdv_Superposer::MakeBlankRuns() {
  blankRuns_.clear();
  // With no system or blanking off the list stays empty, so nothing is blanked.
  if (!segmentSystem_ || !blankUntouched_) return;
  const DvSegmentMap& map = DvSegments(*segmentSystem_);
  const int columns = map.width / kCellWidth, rows = map.height / kCellHeight;
  std::fill(kept_.begin(), kept_.end(), std::uint8_t(0));
  for (int s = 0; s < map.segments; ++s) {
    if (!touched_.test(std::size_t(s))) continue;
    for (const DvMacroblock& mb : map.Segment(s))
      for (int r = mb.y / kCellHeight; r < (mb.y + mb.height) / kCellHeight; ++r)
        for (int c = mb.x / kCellWidth; c < (mb.x + mb.width) / kCellWidth; ++c)
          kept_[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = 1;
  }
  const int width = map.width, chromaWidth = width >> planar_.shiftX;
  const std::uint32_t lumaBytes = std::uint32_t(width) * std::uint32_t(map.height);
  const std::uint32_t chromaBytes = std::uint32_t(chromaWidth) * std::uint32_t(map.height >> planar_.shiftY);
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* row = kept_.data() + std::size_t(r) * std::size_t(columns);
    for (int c = 0; c < columns;) {
      if (row[c]) {
        ++c;
        continue;
      }
      int end = c;
      while (end < columns && !row[end]) ++end;
      const std::uint32_t x = std::uint32_t(c * kCellWidth), n = std::uint32_t((end - c) * kCellWidth);
      for (int y = r * kCellHeight; y < (r + 1) * kCellHeight; ++y)
        blankRuns_.emplace_back(std::uint32_t(y) * std::uint32_t(width) + x, n);
      for (int y = (r * kCellHeight) >> planar_.shiftY; y < ((r + 1) * kCellHeight) >> planar_.shiftY; ++y)
        for (const std::uint32_t plane : {lumaBytes, lumaBytes + chromaBytes})
          blankRuns_.emplace_back(plane + std::uint32_t(y) * std::uint32_t(chromaWidth) + (x >> planar_.shiftX),
                                  n >> planar_.shiftX);
      c = end;
    }
  }
}

const DvSegmentSet* Tdv_Superposer::TouchedSegments(DvSystem system) const {
  // Null unless the segments were mapped for the asked system; Tdv_DVheader then restores nothing.
  return segmentSystem_ == system ? &touched_ : nullptr;
}

void Tdv_Superposer::DrawSnapshot(QImage& target) {
  // A null target is left alone.
  if (target.isNull()) return;
  std::lock_guard pictures(pictureLock_);
  DrawScaled(snapshot_, target);
}

void Tdv_Superposer::TakeSnapshot(QImage& target) {
  {
    std::lock_guard pictures(pictureLock_);
    // RGB streams refresh the snapshot from the current blended picture; for planar streams the
    // work picture holds only the first frame, so the stored snapshot is drawn as it is.
    if (!planar_.on && !workPicture_.isNull()) SnapshotWorkPicture();
  }
  DrawSnapshot(target);
}

}  // namespace tavrin::filters

#pragma once
// Helpers of the scene tests: a current video, fixed locale settings, scene
// lists built in place, and a frame access whose frames are a table.
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "scenes/FrameAccess.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneContext.h"

#include <QColor>
#include <QImage>
#include <map>
#include <ostream>
#include <vector>

// Texts in test messages as text, not as arrays of code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tavrin::test {

// English settings ("dd/mm/yyyy", "hh:nn:ss") and a PAL 4:3 DV video of ten
// seconds at /v/clip.avi.
inline SceneContext PalContext() {
  SetCurrentFormatSettings(FormatSettings::Classic());
  SceneContext context;
  CurrentVideo video;
  video.FullName = QStringLiteral("/v/clip.avi");
  video.FrameRate = 25.0;
  video.FrameCount = 250;
  video.Width = 720;
  video.Height = 540;
  video.Codec = QStringLiteral("dvsd");
  video.ImageText = QStringLiteral("720 x 576 (Pal");
  video.AspectText = QStringLiteral(" 4x3)");
  video.AudioText = QStringLiteral("48000Hz 16 bits  stereo");
  context.Video = video;
  return context;
}

struct SceneSpec {
  std::uint32_t first;
  std::uint32_t end;
  const char* title = "";
  const char* subTitle = "";
  std::int32_t thumbOffset = 0;
};

inline SceneList MakeScenes(std::initializer_list<SceneSpec> specs, const SceneContext& context) {
  SceneList list;
  for (const SceneSpec& s : specs) {
    auto scene = std::make_unique<TSceneClass>(s.first, s.end, context);
    scene->Number = int(list.size()) + 1;
    scene->Title = QString::fromUtf8(s.title);
    scene->SubTitle = QString::fromUtf8(s.subTitle);
    scene->ThumbOffset = s.thumbOffset;
    QString text = SceneItemText(*scene);
    list.push_back({std::move(text), std::move(scene)});
  }
  return list;
}

// Frames 0 .. count-1; each frame's datecode and timecode come from the
// last entry at or before it, and its picture is one flat grey whose level
// is the frame number (mod 256), so a test can tell which frame was drawn.
class TableFrames final : public FrameAccess {
 public:
  struct Facts {
    std::optional<TDateTime> datecode;
    std::optional<TTimecodeFields> timecode;
  };
  TableFrames(std::uint32_t count, std::map<std::uint32_t, Facts> facts) : count_(count), facts_(std::move(facts)) {}

  bool Seek(std::uint32_t frame) override {
    seeks.push_back(frame);
    if (frame >= count_) {
      at_.reset();
      return false;
    }
    at_ = frame;
    return true;
  }
  std::optional<TDateTime> Datecode() const override { return Current().datecode; }
  std::optional<TTimecodeFields> Timecode() const override {
    const auto t = Current().timecode;
    if (!t || !at_) return t;
    TTimecodeFields moved = *t;  // frames counted on from the entry
    moved.Frames = std::uint8_t(moved.Frames + (*at_ - Entry()->first));
    return moved;
  }
  QSize PictureSize() override { return at_ ? QSize(720, 576) : QSize(); }
  bool GrabPicture(QImage& target) override {
    if (!at_) return false;
    const int level = int(*at_ % 256);
    target.fill(QColor(level, level, level));
    return true;
  }

  std::vector<std::uint32_t> seeks;

 private:
  const std::pair<const std::uint32_t, Facts>* Entry() const {
    if (!at_) return nullptr;
    auto it = facts_.upper_bound(*at_);
    if (it == facts_.begin()) return nullptr;
    return &*std::prev(it);
  }
  Facts Current() const {
    const auto* e = Entry();
    return e ? e->second : Facts{};
  }

  std::uint32_t count_;
  std::map<std::uint32_t, Facts> facts_;
  std::optional<std::uint32_t> at_;
};

inline TDateTime Date(int y, int mo, int d, int h, int mi, int s) { return *EncodeDateTime(y, mo, d, h, mi, s); }

}  // namespace tavrin::test

#pragma once
// The interval dialog without its widgets (the scene length in seconds for a
// scene file cut at regular intervals), and the scenes such a file holds.
#include <QString>
#include <optional>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrin::commands {

struct IntervalTexts {
  static inline const QString Caption = QStringLiteral("Split in scenes");
  static inline const QString Prompt =
      QStringLiteral("To create a scn file by cutting the video \r\nat regular intervals, indicate the duration in seconds:");
  static inline const QString Apply = QStringLiteral("Apply");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString SettingHint =
      QStringLiteral("To create a scn file with fixed intervals, indicate here the default duration of each scene");
};

inline constexpr int kDefaultInterval = 20;

// The integer a text holds once surrounding blanks are dropped; nothing for
// any other text (or one beyond an int).
std::optional<int> IntervalFromText(const QString& text);

// The options window's field: its integer, or the default when the text is
// not one.
int IntervalSettingFromText(const QString& text);

// Lives as long as the program: a confirmed interval is offered again at the
// next showing, while the saved setting keeps its own value.
class IntervalModel {
 public:
  explicit IntervalModel(int setting = kDefaultInterval) : runInterval_(setting) {}

  // The setting was applied (at start or from the options window).
  void ApplySetting(int setting) { runInterval_ = setting; }
  int RunInterval() const { return runInterval_; }

  void Open();
  QString EditText() const { return editText_; }
  void SetEditText(const QString& text) { editText_ = text; }

  // Closes the dialog; confirmed only for a value above 0.
  void Apply();
  void Cancel() { confirmed_ = false; }

  bool Confirmed() const { return confirmed_; }
  int Value() const { return value_; }
  // The command's parameter: the seconds as decimal integer text.
  QString Parameter() const { return QString::number(value_); }

 private:
  int runInterval_;
  QString editText_;
  bool confirmed_ = false;
  int value_ = 0;
};

// The scenes of a video of `frameCount` frames at `framesPerSecond`, each
// `seconds` long but the last: (first frame, end frame) pairs. Empty when a
// scene would not hold one whole frame, since no number of such scenes
// covers the video.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FixedIntervalScenes(std::uint32_t frameCount,
                                                                           double framesPerSecond, double seconds);

}  // namespace tavrin::commands

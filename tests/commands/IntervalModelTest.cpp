// The interval dialog's logic and the scenes of a file cut at regular
// intervals.
#include "commands/IntervalModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin::commands {
namespace {

// Apply confirms only text that is a whole number above zero, after blanks are dropped; a sign,
// decimals, words, an empty edit or an overflowing number are refused. The model starts from 20,
// and RunInterval changes only on a confirmation.
TEST(IntervalModel, ApplyConfirmsOnlyAnIntegerAboveZero) {
  struct Case {
    const char* name;
    const char* text;
    bool confirmed;
    int value;
  };
  const Case cases[] = {
      {"blanks around", "  15 \t", true, 15},
      {"plus sign", "+7", true, 7},
      {"not a number", "abc", false, 0},
      {"zero", "0", false, 0},
      {"negative", "-5", false, -5},
      {"empty", "", false, 0},
      {"decimal", "1.5", false, 0},
      {"beyond an int", "99999999999", false, 0},
  };
  for (const Case& c : cases) {
    IntervalModel model(20);
    model.Open();
    // Open fills the edit with the current interval.
    EXPECT_EQ(model.EditText(), "20") << c.name;
    model.SetEditText(QString::fromLatin1(c.text));
    model.Apply();
    EXPECT_EQ(model.Confirmed(), c.confirmed) << c.name;
    if (c.confirmed) {
      EXPECT_EQ(model.Value(), c.value) << c.name;
    }
    EXPECT_EQ(model.RunInterval(), c.confirmed ? c.value : 20) << c.name << ": only a confirmation is kept";
  }
}

// A confirmed value is offered again until the setting is applied anew;
// Cancel keeps the interval of the run.
TEST(IntervalModel, TheRunKeepsTheLastConfirmedInterval) {
  IntervalModel model(20);
  model.Open();
  model.SetEditText("30");
  model.Apply();
  ASSERT_TRUE(model.Confirmed());
  // Parameter gives the confirmed value as text.
  EXPECT_EQ(model.Parameter(), "30");
  model.Open();
  EXPECT_EQ(model.EditText(), "30");
  // Opening the dialog again clears the last confirmation, while still offering the confirmed
  // value.
  EXPECT_FALSE(model.Confirmed());
  model.SetEditText("45");
  model.Cancel();
  // Cancel drops the "45" that was typed, so the next Open offers 30 again.
  EXPECT_FALSE(model.Confirmed());
  model.Open();
  EXPECT_EQ(model.EditText(), "30");
  // ApplySetting replaces the offered value with the one from the settings.
  model.ApplySetting(12);
  model.Open();
  EXPECT_EQ(model.EditText(), "12");
}

TEST(IntervalModel, SettingFieldFallsBackToTheDefault) {
  // Blanks around a number are dropped, and any text that is not a number gives the default, 20.
  EXPECT_EQ(IntervalSettingFromText(" 40 "), 40);
  EXPECT_EQ(IntervalSettingFromText("forty"), 20);
  EXPECT_EQ(IntervalSettingFromText(""), 20);
}

// Scenes of a fixed length; a length below one frame gives none instead of
// a loop that never ends.
TEST(FixedIntervalScenes, SpansOfEachSceneAndRefusedLengths) {
  using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::uint32_t frames;
    double fps;
    double seconds;
    Spans spans;
  };
  // Spans are [start, end) frame indexes with whole frames per scene, the last one cut at the
  // frame count. For NTSC, 20 s × 29.97 gives 599.4, so each scene is 599 frames long. For half a
  // frame, 0.02 s × 25 gives 0.5, so there are no scenes. A length too large for the counter, or
  // an infinite one, gives one scene over the whole video.
  const Case cases[] = {
      {"last scene shorter", 1234, 25, 20, {{0, 500}, {500, 1000}, {1000, 1234}}},
      {"exact multiple", 1000, 25, 20, {{0, 500}, {500, 1000}}},
      {"ntsc: whole frames per scene", 1200, 30000.0 / 1001, 20, {{0, 599}, {599, 1198}, {1198, 1200}}},
      {"longer than the video", 100, 25, 3600, {{0, 100}}},
      {"beyond the frame counter", 100, 25, 1e300, {{0, 100}}},
      {"one frame each", 3, 25, 0.04, {{0, 1}, {1, 2}, {2, 3}}},
      {"half a frame", 100, 25, 0.02, {}},
      {"zero seconds", 100, 25, 0, {}},
      {"negative seconds", 100, 25, -1, {}},
      {"zero frame rate", 100, 0, 20, {}},
      {"no number", 100, nan, 20, {}},
      {"infinite seconds", 100, 25, inf, {{0, 100}}},
      {"no frames", 0, 25, 20, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedIntervalScenes(c.frames, c.fps, c.seconds), c.spans) << c.name;
}

}  // namespace
}  // namespace tavrin::commands

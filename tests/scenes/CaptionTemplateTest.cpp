/*
 * Checks both directions of caption templates. ExpandCaption fills a template's %-placeholders
 * from a scene and the current video of a SceneContext. CaptionToTemplate finds those values in a
 * finished caption and puts the placeholders back. Every test builds its scene with DatedScene, so
 * both directions see the same datecode, timecode, number and 10 s duration. The last test checks
 * that a caption survives a round trip through its template when the scene is renumbered.
 */
#include "SceneTestSupport.h"
#include "scenes/CaptionTemplate.h"
#include "scenes/SceneDetails.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Scene `number` of the PAL context: frames [100, 350) (10 s), datecode
// 12/08/2006 14:03:21, timecode 01.02.03.04.
TSceneClass DatedScene(int number, const SceneContext& context) {
  // 250 frames at the 25 frames per second of PAL give the 10 s that %U shows as 10.00.
  TSceneClass scene(100, 350, context);
  scene.Number = number;
  scene.Datecode = test::Date(2006, 8, 12, 14, 3, 21);
  // Formatted once with the context's datecode format; ExpandCaption formats it again when that
  // format changes, as the second test shows.
  scene.DatecodeText = SceneDatecodeText(scene.Datecode, context);
  scene.TimecodeText = QStringLiteral("01.02.03.04");
  scene.Computed = true;
  return scene;
}

TEST(CaptionTemplate, ExpandsEveryPlaceholderInAnyCase) {
  const SceneContext context = test::PalContext();
  TSceneClass scene = DatedScene(3, context);
  struct Case {
    const char* templateText;
    const char* expanded;
  };
  // Placeholder letters match in either case (%N and %n both give the number). The datecode text
  // brings its own leading space, hence the two spaces after the colon. A percent sign not
  // followed by a known letter stays as written.
  const Case cases[] = {
      {"Scene %N: %D", "Scene 3:  12/08/2006 14:03:21"},
      {"%n/%f/%e", "3/clip/.avi"},
      {"%P%F%E", "/v/clip.avi"},
      {"%T %C", "01.02.03.04 dvsd"},
      {"%I, %A", "720 x 576 (Pal 4x3), 48000Hz 16 bits  stereo"},
      {"Duration = %U", "Duration = 10.00"},
      {"100% %X", "100% %X"},  // not placeholders
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText);
    EXPECT_EQ(ExpandCaption(QString::fromUtf8(c.templateText), scene, context), c.expanded);
  }
  // A default SceneContext has no current video, so nothing is expanded.
  EXPECT_EQ(ExpandCaption("Scene %N", scene, SceneContext()), "Scene %N");  // no current video
}

TEST(CaptionTemplate, ExpandingFollowsTheDatecodeFormatButKeepsNA) {
  SceneContext context = test::PalContext();
  TSceneClass scene = DatedScene(1, context);
  context.DatecodeFormat = QStringLiteral("yyyy");
  EXPECT_EQ(ExpandCaption("%D", scene, context), "2006");
  // ExpandCaption writes the reformatted text back into the scene, which is why the scene is not
  // const here.
  EXPECT_EQ(scene.DatecodeText, "2006");

  TSceneClass undated(0, 10, context);
  undated.DatecodeText = QStringLiteral("N/A");
  // An undated scene keeps its N/A instead of being formatted with the new pattern.
  EXPECT_EQ(ExpandCaption("%D", undated, context), "N/A");
}

TEST(CaptionTemplate, TurnsCaptionsBackIntoTemplates) {
  const SceneContext context = test::PalContext();
  struct Case {
    const char* name;
    int number;
    const char* caption;
    const char* templateText;
  };
  // The number is taken only as a whole word or glued after Scene, ':' or '=', and '=' comes back
  // as ':'. A 12, 21 or 10 inside the datecode or duration is not taken for the scene number. The
  // words "10s 00fr" make up a single duration.
  const Case cases[] = {
      {"studio title", 3, "Scene 3:  12/08/2006 14:03:21", "Scene %N: %D"},
      {"studio subtitle", 3, "Duration = 10.00", "Duration = %U"},
      {"the number only as a whole word", 1, "Take 12", "Take 12"},
      {"the file name in any case", 1, "CLIP 12", "%F 12"},
      {"glued to Scene", 1, "Scene1", "Scene%N"},
      {"glued in another case", 1, "scene1", "Scene%N"},
      {"after a colon", 2, "Scene:2", "Scene:%N"},
      {"after an equals sign", 2, "Scene=2", "Scene:%N"},
      {"between punctuation", 2, "(2) 2. x2 2x", "(%N) %N. x2 2x"},
      {"durations in every format", 1, "10.00 10:00 10s 00fr", "%U %U %U"},
      {"long date and time", 1, "Saturday 12 August 2006 14:03:21", "%D"},
      {"short date and time", 1, "12/08/2006 14:03:21", "%D"},
      {"video values", 1, "/v/clip.avi dvsd 720 x 576 (Pal 4x3) 48000Hz 16 bits  stereo 01.02.03.04",
       "%P%F%E %C %I %A %T"},
      // Scene 12 on the 12th: the day of the date is no scene number.
      {"a number inside the datecode", 12, "Scene 12:  12/08/2006 14:03:21", "Scene %N: %D"},
      // Scene 21 at 14:03:21 with a duration of 10.00.
      {"a number at the end of the datecode", 21, "Scene 21:  12/08/2006 14:03:21", "Scene %N: %D"},
      {"a number inside the duration", 10, "Scene 10 lasts 10.00", "Scene %N lasts %U"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSceneClass scene = DatedScene(c.number, context);
    EXPECT_EQ(CaptionToTemplate(QString::fromUtf8(c.caption), &scene, context), c.templateText);
  }
  // Without a scene, or without a current video, the caption comes back unchanged.
  EXPECT_EQ(CaptionToTemplate("Scene 3", nullptr, context), "Scene 3");
  const TSceneClass scene = DatedScene(3, context);
  EXPECT_EQ(CaptionToTemplate("Scene 3", &scene, SceneContext()), "Scene 3");
}

TEST(CaptionTemplate, ACaptionRenumberedThroughItsTemplate) {
  const SceneContext context = test::PalContext();
  TSceneClass scene = DatedScene(2, context);
  const QString templateText = CaptionToTemplate("Scene=2", &scene, context);
  scene.Number = 3;
  // The '=' of the caption became ':' in the template, so the renumbered caption shows "Scene:3".
  EXPECT_EQ(ExpandCaption(templateText, scene, context), "Scene:3");

  // The studio caption of scene 12, dated the 12th, after an insertion
  // before it: the date must not move with the number.
  scene = DatedScene(12, context);
  // Expanded and turned back, the day 12 stays inside %D, so only the scene number follows the
  // renumbering to 13.
  const QString studio = CaptionToTemplate(ExpandCaption("Scene %N: %D", scene, context), &scene, context);
  scene.Number = 13;
  EXPECT_EQ(ExpandCaption(studio, scene, context), "Scene 13:  12/08/2006 14:03:21");
}

}  // namespace
}  // namespace tavrin

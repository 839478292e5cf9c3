/*
 * Tests how SceneListModel edits a loaded scene list. Each SceneEditing test writes a scene file
 * beside a temporary video path with TwriteScene and loads it into the model. It then splits,
 * merges, selects, captions, picks a picture, saves or reloads, and checks the frame ranges, list
 * texts, computed details and the Modified flag. Frame facts come from a TableFrames with two
 * datecode entries, so details depend on whether a scene starts before or after frame 100.
 * TitleEditor drives the captions. The last two tests call the prompt helpers, which take a
 * SceneEditorState and the model.
 */
#include "SceneTestSupport.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneEditorPrompts.h"
#include "scenes/SceneListModel.h"
#include "scenes/TitleEditor.h"
#include "scenes/WriteScene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using test::SceneSpec;

// A video with its scene file in a temporary folder, loaded into the model,
// and frames whose datecode is 1 January 2020 from frame 0 and 2 January
// from frame 100.
class SceneEditing : public testing::Test {
 protected:
  // ASSERT_TRUE inside this void helper returns only from Load, not from the test, so a failed
  // AddScene still lets the test run on with whatever was loaded. Scenes get numbers 1, 2, … from
  // MakeScenes, and model_.Load is called while the writer is still in scope.
  void Load(std::initializer_list<SceneSpec> specs) {
    video_ = dir_.filePath(QStringLiteral("clip.avi"));
    const SceneList scenes = test::MakeScenes(specs, context_);
    TwriteScene writer(video_);
    for (const SceneItem& item : scenes) ASSERT_TRUE(writer.AddScene(*item.Scene));
    model_.Load(video_, context_);
  }
  // EndFrame is exclusive: [0, 100) and [100, 250) share frame 100 as one scene's end and the next
  // one's start.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Frames() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (int i = 0; i < model_.Count(); ++i) frames.emplace_back(model_.Scene(i).FirstFrame, model_.Scene(i).EndFrame);
    return frames;
  }
  // Item texts are the list lines such as "Scene 1: Beach": the scene number, a colon, then the
  // title.
  std::vector<QString> Texts() {
    std::vector<QString> texts;
    for (int i = 0; i < model_.Count(); ++i) texts.push_back(model_.Item(i).Text);
    return texts;
  }
  // frames_ is passed so that template fields such as %D and %U can be worked out from each
  // scene's frames.
  void ApplyToAll(const char* title, const char* subTitle = "") {
    TitleEditor editor;
    editor.TitleTemplate = QString::fromUtf8(title);
    editor.SubTitleTemplate = QString::fromUtf8(subTitle);
    editor.ApplyToAll(model_, context_, &frames_);
  }

  // Only clip.scn is written here; no video file is made at video_. The folder and everything in
  // it go away with the fixture.
  QTemporaryDir dir_;
  QString video_;
  // PalContext also sets the classic format settings, so dates print as dd/mm/yyyy at 25 frames a
  // second over 250 frames.
  SceneContext context_ = test::PalContext();
  // 400 frames. Frames 0–99 take the first entry (01/01/2020 10:00:00, timecode 0). Frames from
  // 100 take the second (02/01/2020 11:00:00, timecode fields {0,0,4,0}), with the timecode frames
  // counted on from the entry's frame.
  test::TableFrames frames_{400,
                            {{0, {test::Date(2020, 1, 1, 10, 0, 0), TTimecodeFields{0, 0, 0, 0}}},
                             {100, {test::Date(2020, 1, 2, 11, 0, 0), TTimecodeFields{0, 0, 4, 0}}}}};
  SceneListModel model_;
};

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST_F(SceneEditing, SplittingAScene) {
  Load({{0, 250, "Beach", "Sun"}});
  ASSERT_TRUE(model_.Select(0, context_, &frames_));
  EXPECT_EQ(model_.InsertScene(100, context_, &frames_), 1);
  EXPECT_EQ(Frames(), (Ranges{{0, 100}, {100, 250}}));
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: Beach", "Scene 2: Beach <<"}));
  const TSceneClass& added = model_.Scene(1);
  EXPECT_EQ(added.SubTitle, "Sun");
  EXPECT_EQ(added.Number, 2);
  EXPECT_EQ(added.DatecodeText, " 02/01/2020 11:00:00");  // its own first frame
  EXPECT_EQ(model_.Scene(0).DurationText, "04.00");
  EXPECT_EQ(model_.Scene(0).EndText, "0:00:03:24");
  EXPECT_EQ(model_.SelectedIndex(), 1);
  EXPECT_TRUE(model_.Modified());
}

// 0 and 100 are existing starts, 250 is the exclusive end of the last scene and 300 lies beyond
// it. None of these makes a scene or sets Modified.
TEST_F(SceneEditing, SplittingAtASceneStartOrOutsideTheScenesChangesNothing) {
  Load({{0, 100}, {100, 250}});
  for (const std::uint32_t position : {0u, 100u, 250u, 300u}) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(model_.InsertScene(position, context_, &frames_));
    EXPECT_EQ(Frames(), (Ranges{{0, 100}, {100, 250}}));
    EXPECT_FALSE(model_.Modified());
  }
}

// Merging scene 1 stretches scene 0 to [0,250): 250 frames is 10.00 s, and the last frame, 249, is
// 9 s 24 fr. The selection moves to the merged scene.
TEST_F(SceneEditing, DeletingASceneMergesItIntoThePreviousOne) {
  Load({{0, 100, "First"}, {100, 250, "Second"}});
  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  EXPECT_TRUE(model_.DeleteSelectedScene(context_, &frames_));
  EXPECT_EQ(Frames(), (Ranges{{0, 250}}));
  EXPECT_EQ(model_.Scene(0).Number, 1);
  EXPECT_EQ(model_.Scene(0).DurationText, "10.00");
  EXPECT_EQ(model_.Scene(0).EndText, "0:00:09:24");
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: First"}));
  EXPECT_EQ(model_.SelectedIndex(), 0);
  EXPECT_TRUE(model_.Modified());
}

// The first scene has no previous scene to merge into, so selecting it leaves delete as refused as
// having nothing selected.
TEST_F(SceneEditing, DeletingWithTheFirstSceneOrNoneSelectedChangesNothing) {
  Load({{0, 100, "Scene 1 of 2"}, {100, 250, "Scene 2 of 2"}});
  EXPECT_FALSE(model_.DeleteSelectedScene(context_, &frames_));  // nothing selected
  ASSERT_TRUE(model_.Select(0, context_, &frames_));
  EXPECT_FALSE(model_.DeleteSelectedScene(context_, &frames_));
  EXPECT_EQ(Frames(), (Ranges{{0, 100}, {100, 250}}));
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: Scene 1 of 2", "Scene 2: Scene 2 of 2"}));
  EXPECT_FALSE(model_.Modified());
}

// Captions are made again from the templates whenever numbers or ranges change, not kept as the
// text first applied.
TEST_F(SceneEditing, CaptionsFollowTheNumberingAfterSplitAndDelete) {
  Load({{0, 100}, {100, 200}, {200, 250}});
  ApplyToAll("Scene %N", "Duration = %U");
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: Scene 1", "Scene 2: Scene 2", "Scene 3: Scene 3"}));
  EXPECT_TRUE(model_.Modified());

  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  ASSERT_TRUE(model_.DeleteSelectedScene(context_, &frames_));
  // After the merge, scene 0 spans [0,200): 200 frames at 25 fps is 8.00 s.
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: Scene 1", "Scene 2: Scene 2"}));
  EXPECT_EQ(model_.Scene(0).SubTitle, "Duration = 08.00");  // [0, 200) now

  // Splitting at 50 gives [0,50) = 2.00 s and [50,200) = 6.00 s. The new scene's caption is made
  // for number 2 and marked " <<". The old second scene becomes number 3.
  ASSERT_TRUE(model_.InsertScene(50, context_, &frames_));
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: Scene 1", "Scene 2: Scene 2 <<", "Scene 3: Scene 3"}));
  EXPECT_EQ(model_.Scene(0).SubTitle, "Duration = 02.00");
  EXPECT_EQ(model_.Scene(1).SubTitle, "Duration = 06.00");
}

// %D takes DatecodeText, which starts with a space; hence the double space after "Scene 1:". The
// new scene at 50 still lies under the frame-0 entry, so it shows 01/01/2020.
TEST_F(SceneEditing, StudioCaptionsKeepTheirDatesWhenRenumbered) {
  Load({{0, 100}, {100, 250}});
  ApplyToAll("Scene %N: %D");
  ASSERT_TRUE(model_.InsertScene(50, context_, &frames_));
  EXPECT_EQ(model_.Scene(0).Title, "Scene 1:  01/01/2020 10:00:00");
  EXPECT_EQ(model_.Scene(1).Title, "Scene 2:  01/01/2020 10:00:00 <<");
  EXPECT_EQ(model_.Scene(2).Title, "Scene 3:  02/01/2020 11:00:00");
}

// NextSceneStart gives the first start strictly after the position, else the given end 250.
// PreviousSceneStart gives the last start strictly before it, else 0. For example, position 100
// gives 200 and 0, because 100 itself counts for neither.
TEST_F(SceneEditing, SceneStartsBeforeAndAfterAPosition) {
  Load({{0, 100}, {100, 200}, {200, 250}});
  struct Case {
    std::uint32_t position, next, previous;
  };
  const Case cases[] = {{0, 100, 0}, {50, 100, 0}, {100, 200, 0}, {150, 200, 100}, {220, 250, 200}, {250, 250, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(model_.NextSceneStart(c.position, 250), c.next);
    EXPECT_EQ(model_.PreviousSceneStart(c.position), c.previous);
  }
}

// Out-of-range indexes, past the end or negative, are refused and leave SelectedIndex at -1.
// Selecting scene [100,250) computes it: start 100 / 25 = 4 s, and the timecode comes from the
// frame-100 entry {0,0,4,0}.
TEST_F(SceneEditing, SelectingNumbersAndComputesTheScene) {
  Load({{0, 100}, {100, 250}});
  EXPECT_FALSE(model_.Select(2, context_, &frames_));
  EXPECT_FALSE(model_.Select(-1, context_, &frames_));
  EXPECT_EQ(model_.SelectedIndex(), -1);
  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  const TSceneClass& scene = *model_.SelectedScene();
  EXPECT_TRUE(scene.Computed);
  EXPECT_EQ(scene.StartText, "0:00:04:00");
  EXPECT_EQ(scene.TimecodeText, "00.00.04.00");
  EXPECT_FALSE(model_.Scene(0).Computed);  // details only where they are looked at
}

// For scene [100,250), frame 180 gives ThumbOffset 180 − 100 = 80. TableFrames paints frame 180
// grey 180, which proves which frame was drawn. The offset survives Save and a fresh ReadScnFile.
TEST_F(SceneEditing, ChoosingAPictureIsSavedWithTheScenes) {
  Load({{0, 100}, {100, 250}});
  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  EXPECT_TRUE(model_.ChoosePicture(180, frames_));
  EXPECT_EQ(model_.Scene(1).ThumbOffset, 80);
  EXPECT_EQ(model_.Scene(1).Thumbnail.pixelColor(0, 0), QColor(180, 180, 180));
  EXPECT_EQ(model_.PicturePosition(), 180);
  EXPECT_TRUE(model_.Modified());

  EXPECT_TRUE(model_.Save());
  EXPECT_FALSE(model_.Modified());
  SceneList reread;
  ASSERT_TRUE(ReadScnFile(dir_.filePath("clip.scn"), reread, context_));
  EXPECT_EQ(reread[1].Scene->ThumbOffset, 80);
}

// The delete makes a change worth saving. A folder named clip.scn then blocks the save, which must
// keep Modified and name the path in SaveErrorText.
TEST_F(SceneEditing, AFailedSaveKeepsTheModifiedFlag) {
  Load({{0, 100}, {100, 250}});
  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  ASSERT_TRUE(model_.DeleteSelectedScene(context_, &frames_));
  // A folder where the scene file should go cannot be replaced by it.
  ASSERT_TRUE(QFile::remove(dir_.filePath("clip.scn")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("clip.scn"));
  EXPECT_FALSE(model_.Save());
  EXPECT_TRUE(model_.Modified());
  EXPECT_TRUE(model_.SaveErrorText().contains(dir_.filePath("clip.scn"))) << model_.SaveErrorText().toStdString();
}

// Cutting the last 3 bytes damages the file. Loading keeps both scenes and adds the error item "1:
// Error in the scn file", without marking the list modified.
TEST_F(SceneEditing, ADamagedSceneFileShowsItsScenesAndTheErrorItem) {
  Load({{0, 100}, {100, 250}});
  QFile file(dir_.filePath("clip.scn"));
  ASSERT_TRUE(file.resize(file.size() - 3));
  model_.Load(video_, context_);
  // The last scene lost part of a number it does not use; it is kept.
  EXPECT_EQ(Texts(), (std::vector<QString>{"Scene 1: ", "Scene 2: ", "1: Error in the scn file"}));
  EXPECT_FALSE(model_.Modified());
}

// Studio sets the templates "Scene %N: %D" and "Duration = %U", as Open reads back later. The
// preview of scene 2 [100,250) joins title and subtitle with CRLF: datecode of frame 100 and 150
// frames = 6.00 s.
TEST_F(SceneEditing, TheTitleEditorWorksOnTheSelectedScene) {
  Load({{0, 100}, {100, 250}});
  ASSERT_TRUE(model_.Select(1, context_, &frames_));
  TitleEditor editor;
  editor.Studio();
  EXPECT_EQ(editor.Preview(model_, context_), "Scene 2:  02/01/2020 11:00:00\r\nDuration = 06.00");
  // Apply changes only the selected scene; scene 0 keeps its empty title.
  ASSERT_TRUE(editor.Apply(model_, context_));
  EXPECT_EQ(model_.Item(1).Text, "Scene 2: Scene 2:  02/01/2020 11:00:00");
  EXPECT_EQ(model_.Item(0).Text, "Scene 1: ");
  EXPECT_TRUE(model_.Modified());

  // Empty clears both templates, so the preview is just the CRLF that joins the two empty lines.
  editor.Empty();
  EXPECT_EQ(editor.TitleTemplate, "");
  EXPECT_EQ(editor.Preview(model_, context_), "\r\n");
  editor.Open(model_, context_);  // back from the applied caption
  EXPECT_EQ(editor.TitleTemplate, "Scene %N: %D");
  EXPECT_EQ(editor.SubTitleTemplate, "Duration = %U");

  // With an empty model there is no scene to open from or apply to: the templates stay empty and
  // Apply returns false.
  SceneListModel none;
  editor.Open(none, context_);
  EXPECT_EQ(editor.TitleTemplate, "");
  EXPECT_FALSE(editor.Apply(none, context_));
}

// Only an open editor needs the prompt. Yes runs the command and saves; No runs it and discards;
// Cancel does nothing. Yes and No both close the editor.
TEST(SceneEditorPrompts, TheContinuePromptDecides) {
  struct Case {
    const char* name;
    PromptAnswer answer;
    bool run, save, close, discard;
  };
  const Case cases[] = {
      {"Yes saves and closes", PromptAnswer::Yes, true, true, true, false},
      {"No closes and drops the changes", PromptAnswer::No, true, false, true, true},
      {"Cancel runs nothing and leaves the editor open", PromptAnswer::Cancel, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneEditorState state{.Open = true};
    ASSERT_TRUE(NeedsContinuePrompt(state));
    const ContinueDecision d = DecideContinue(state, c.answer);
    EXPECT_EQ(d.RunCommand, c.run);
    EXPECT_EQ(d.SaveScenes, c.save);
    EXPECT_EQ(d.CloseEditor, c.close);
    EXPECT_EQ(d.DiscardScenes, c.discard);
  }
  EXPECT_FALSE(NeedsContinuePrompt(SceneEditorState{}));
  EXPECT_TRUE(ContinuePromptText().startsWith("To continue, you must close the Scenes Editor.\r\n"));
  EXPECT_TRUE(ContinuePromptText().endsWith("If you type \"Cancel\", then the current operation will be aborted and "
                                            "the scene editor will not be closed"));
}

// An answer to the continue prompt is about the scenes as they were then:
// changes made after the editor opens again are asked about again.
TEST_F(SceneEditing, TheSaveQuestionIsAskedForModifiedScenesEvenAfterAContinuePrompt) {
  // DecideContinue with No does not clear the need for the save question. Once the editor is open
  // again with the model still modified, the question is asked again. A closed editor is never
  // asked.
  Load({{0, 100}, {100, 250}});
  SceneEditorState state{.Open = true};
  EXPECT_FALSE(NeedsSaveQuestion(state, model_));
  model_.MarkModified();
  EXPECT_TRUE(NeedsSaveQuestion(state, model_));
  DecideContinue(state, PromptAnswer::No);
  state.Open = false;
  EXPECT_FALSE(NeedsSaveQuestion(state, model_));
  state.Open = true;
  EXPECT_TRUE(NeedsSaveQuestion(state, model_));
  EXPECT_EQ(SaveScenesQuestion("/v/clip.avi"),
            "Do you want to save the scenes in the scn file associated with /v/clip.avi?\r\n"
            "If no, then all changes will be lost.");
}

}  // namespace
}  // namespace tavrin

// The scene editor's panes and title editor on a real DV clip of 250 frames
// (10 s of PAL made by ffmpeg), driven by keys, clicks and the answers to
// their questions.
#include "ModalAnswers.h"
#include "base/FormatSettings.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneListModel.h"
#include "scenes/WriteScene.h"
#include "support/TestSupport.h"
#include "ui/SceneDetailPane.h"
#include "ui/SceneListPane.h"
#include "ui/TitleEditorDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

// Ten seconds at 25 frames per second, the length of the clip built below.
constexpr std::uint32_t kFrames = 250;

// A scene written before the editor opens: first and end frames, with end shared as the next
// scene's first (0-100 then 100-250), and an optional title.
struct Scene {
  std::uint32_t first, end;
  const char* title = "";
};

class SceneEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The clip is built once into a folder shared by the suite; each test copies it, so scene
    // files written by one test never reach another.
    folder_ = new QTemporaryDir;
    // ffmpeg's DV muxer writes the recording date and timecode packs; its
    // AVI muxer then copies the frames.
    const QString raw = folder_->filePath(QStringLiteral("ten_seconds.dv"));
    const QString clip = folder_->filePath(QStringLiteral("ten_seconds.avi"));
    // The first run encodes a 720x576 test pattern at 25 frames per second for 10 s into raw DV
    // carrying a fixed timecode of 01:02:03:04; the second copies those frames unchanged into an
    // AVI container.
    test::ProcessResult r = test::RunProgram(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", "10", "-c:v",
         "dvvideo", "-pix_fmt", "yuv420p", "-an", "-metadata", "creation_time=2025-06-14T10:20:30Z", "-timecode",
         "01:02:03:04", "-f", "dv", raw});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = test::RunProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-i", raw, "-c", "copy", "-f", "avi", clip});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    test::EnsureWidgetApplication();
    // Classic settings fix the separators in the labels checked below, such as 0:00:04:00 and
    // Duration 06.00.
    SetCurrentFormatSettings(FormatSettings::Classic());
    ASSERT_TRUE(dir_.isValid());
    video_ = dir_.filePath(QStringLiteral("clip.avi"));
    // Each test works on its own copy in its own temporary folder, and the scene file clip.scn
    // sits beside it.
    ASSERT_TRUE(QFile::copy(folder_->filePath(QStringLiteral("ten_seconds.avi")), video_));
    CurrentVideo v;
    v.FullName = video_;
    v.FrameRate = 25;
    v.FrameCount = kFrames;
    v.Width = 720;
    // 720 by 540 is a 4:3 proportion, which the picture test expects to be kept when fitting into
    // 128 by 96.
    v.Height = 540;
    v.Codec = QStringLiteral("dvsd");
    v.ImageText = QStringLiteral("720 x 576 (Pal");
    v.AspectText = QStringLiteral(" 4x3)");
    context_.Video = v;
    // Joins the list pane to the detail pane, so the selection in the list drives the labels that
    // Label reads.
    ConnectScenePanes(list_, detail_);
  }

  void WriteScenes(std::initializer_list<Scene> scenes) {
    // Writes the scenes into the clip's scene file before the editor opens, each built with the
    // shared context; a refused add fails the test.
    TwriteScene writer(video_);
    for (const Scene& s : scenes) {
      TSceneClass scene(s.first, s.end, context_);
      scene.Title = QString::fromUtf8(s.title);
      ASSERT_TRUE(writer.AddScene(scene));
    }
  }
  void Open() {
    // LoadVideo reads the clip's scenes and OpenEditor opens them for editing; with no scene file
    // a single scene is shown, as the first test expects.
    list_.LoadVideo(video_, context_);
    list_.OpenEditor();
  }
  QStringList Texts() const {
    // The texts as the list widget shows them, prefixes included, unlike Titles, which reads the
    // model.
    QStringList texts;
    for (int i = 0; i < list_.List()->count(); ++i) texts << list_.List()->item(i)->text();
    return texts;
  }
  QStringList Titles() {
    QStringList titles;
    for (int i = 0; i < list_.Model().Count(); ++i) titles << list_.Model().Scene(i).Title;
    return titles;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> SceneFrames() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (int i = 0; i < list_.Model().Count(); ++i)
      frames.emplace_back(list_.Model().Scene(i).FirstFrame, list_.Model().Scene(i).EndFrame);
    return frames;
  }
  // Reads the text of a label found by object name in the detail pane.
  QString Label(const char* name) { return detail_.findChild<QLabel*>(QLatin1String(name))->text(); }
  void ClickItem(int row) {
    QListWidget* list = list_.List();
    const QRect rect = list->visualItemRect(list->item(row));
    // Clicks the centre of the row's rectangle in the viewport, so selection goes through the
    // list's own mouse handling.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Reread() {
    SceneList scenes;
    // Reads clip.scn back from disk with the same context, showing what was saved rather than what
    // the model holds.
    EXPECT_TRUE(ReadScnFile(dir_.filePath(QStringLiteral("clip.scn")), scenes, context_));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (const SceneItem& item : scenes) frames.emplace_back(item.Scene->FirstFrame, item.Scene->EndFrame);
    return frames;
  }

  // Shared by every test of the suite; created in SetUpTestSuite and deleted in TearDownTestSuite.
  static inline QTemporaryDir* folder_ = nullptr;
  // The panes below need the application before they are made.
  const bool app_ = (test::EnsureWidgetApplication(), true);
  QTemporaryDir dir_;
  QString video_;
  SceneContext context_;
  // Members are built in declaration order, so app_ above is set before these panes exist.
  SceneListPane list_;
  SceneDetailPane detail_;
};

using Frames = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST_F(SceneEditor, SplittingAtThePositionMakesANewSceneThatThePlayerGoesTo) {
  Open();
  ASSERT_EQ(Texts(), QStringList{"1: Unique Scene"});
  EXPECT_EQ(Label("LabScene"), "Scene 1");
  QSignalSpy seeks(&list_, &SceneListPane::SeekRequested);
  QSignalSpy ranges(&list_, &SceneListPane::PlayRangeChanged);

  // Splitting at frame 100 cuts the single 0-250 scene into 0-100 and 100-250; the new scene is
  // selected, and the list and detail labels follow it.
  ASSERT_TRUE(list_.InsertSceneAt(100));
  EXPECT_EQ(SceneFrames(), (Frames{{0, 100}, {100, 250}}));
  EXPECT_EQ(Texts(), (QStringList{"Scene 1: Unique Scene", "Scene 2: Unique Scene <<"}));
  EXPECT_EQ(list_.SelectedIndex(), 1);
  EXPECT_EQ(list_.List()->currentRow(), 1);
  EXPECT_EQ(Label("LabScene"), "Scene 2");
  // At 25 frames per second, frame 100 is 4 s in, and the new scene's 150 frames last 6 s.
  EXPECT_EQ(Label("LabPosition"), "0:00:04:00");
  EXPECT_EQ(Label("LabDuree"), "Duration 06.00");
  EXPECT_EQ(Label("LabTimecode"), "01.02.07.04");  // 01:02:03:04 + 100 frames
  ASSERT_FALSE(seeks.isEmpty());
  EXPECT_EQ(seeks.last().at(0).toUInt(), 100u);
  ASSERT_FALSE(ranges.isEmpty());
  // The play range has an inclusive end: 100 to 249 for the scene 100-250.
  EXPECT_EQ(ranges.last().at(0).toUInt(), 100u);
  EXPECT_EQ(ranges.last().at(1).toUInt(), 249u);
  EXPECT_TRUE(list_.Model().Modified());

  // At a scene's start, or past the last scene, nothing is split.
  for (std::uint32_t at : {0u, 100u, 250u, 400u}) {
    SCOPED_TRACE(at);
    // 0 and 100 are scene starts, 250 is the end and 400 lies past it; each is refused and leaves
    // the scenes as they were.
    EXPECT_FALSE(list_.InsertSceneAt(at));
    EXPECT_EQ(SceneFrames(), (Frames{{0, 100}, {100, 250}}));
  }
}

TEST_F(SceneEditor, DeletingMergesIntoThePreviousSceneButNeverTheFirst) {
  WriteScenes({{0, 100, "Sea"}, {100, 250, "Beach"}});
  Open();
  ASSERT_EQ(list_.SelectedIndex(), 0);
  // The first scene has nothing before it to merge into, so deleting it is refused and even the
  // modified flag stays off.
  EXPECT_FALSE(list_.DeleteSelectedScene());
  EXPECT_EQ(Titles(), (QStringList{"Sea", "Beach"}));
  EXPECT_FALSE(list_.Model().Modified());

  // The Down key moves to the second scene and shows it.
  list_.List()->setFocus();
  QTest::keyClick(list_.List(), Qt::Key_Down);
  ASSERT_EQ(list_.SelectedIndex(), 1);
  EXPECT_EQ(Label("LabScene"), "Scene 2");

  // Deleting scene 2 gives its frames to scene 1, which becomes 0-250, keeps its title and is
  // selected; 250 frames at 25 per second show as 10.00.
  ASSERT_TRUE(list_.DeleteSelectedScene());
  EXPECT_EQ(SceneFrames(), (Frames{{0, 250}}));
  EXPECT_EQ(Texts(), QStringList{"Scene 1: Sea"});
  EXPECT_EQ(list_.SelectedIndex(), 0);
  EXPECT_EQ(Label("LabScene"), "Scene 1");
  EXPECT_EQ(Label("LabDuree"), "Duration 10.00");
  EXPECT_TRUE(list_.Model().Modified());
}

TEST_F(SceneEditor, ACaptionAppliedToAllScenesFollowsTheirNumbers) {
  WriteScenes({{0, 50}, {50, 100}, {100, 250}});
  Open();
  TitleEditorDialog titles(list_);
  titles.Open();
  auto* title = titles.findChild<QLineEdit*>(QStringLiteral("EditTitre"));
  title->selectAll();
  // %N stands for the scene's number, so the preview of scene 1 reads Scene 1, with an empty
  // subtitle after the newline.
  QTest::keyClicks(title, "Scene %N");
  titles.findChild<QLineEdit*>(QStringLiteral("EditSousTitre"))->clear();
  EXPECT_EQ(titles.PreviewText(), "Scene 1\n");
  // The all-scenes button writes the caption into every scene, each with its own number.
  QTest::mouseClick(titles.findChild<QPushButton*>(QStringLiteral("bbTous")), Qt::LeftButton);
  EXPECT_EQ(Titles(), (QStringList{"Scene 1", "Scene 2", "Scene 3"}));
  EXPECT_EQ(Texts(), (QStringList{"Scene 1: Scene 1", "Scene 2: Scene 2", "Scene 3: Scene 3"}));
  EXPECT_TRUE(titles.isVisible());  // the dialog stays open

  ClickItem(1);
  ASSERT_EQ(list_.SelectedIndex(), 1);
  // Once applied to all, the caption tracks renumbering: deleting scene 2 merges it into scene 1,
  // and the old third scene, now second, reads Scene 2.
  ASSERT_TRUE(list_.DeleteSelectedScene());
  EXPECT_EQ(Titles(), (QStringList{"Scene 1", "Scene 2"}));
}

TEST_F(SceneEditor, TheStudioTemplateIsPreviewedAndAppliedToTheSelectedScene) {
  WriteScenes({{0, 100, "Sea"}, {100, 250, "Beach"}});
  Open();
  TitleEditorDialog titles(list_);
  QSignalSpy closing(&titles, &TitleEditorDialog::CloseRequested);
  titles.Open();
  EXPECT_EQ(titles.findChild<QLineEdit*>(QStringLiteral("EditTitre"))->text(), "Sea");

  QTest::mouseClick(titles.findChild<QPushButton*>(QStringLiteral("bbStudio")), Qt::LeftButton);
  // The studio template fills the title and subtitle with placeholder fields for number, datecode
  // and duration.
  EXPECT_EQ(titles.findChild<QLineEdit*>(QStringLiteral("EditTitre"))->text(), "Scene %N: %D");
  EXPECT_EQ(titles.findChild<QLineEdit*>(QStringLiteral("EditSousTitre"))->text(), "Duration = %U");
  // The datecode comes from the recording date stored in the DV frames, so it is taken from the
  // model instead of being written out here.
  const QString datecode = list_.Model().Scene(0).DatecodeText;
  ASSERT_TRUE(datecode.contains("2025")) << datecode.toStdString();
  // Scene 1 runs 100 frames, 4 s at 25 per second, hence Duration = 04.00.
  EXPECT_EQ(titles.PreviewText(), "Scene 1: " + datecode + "\nDuration = 04.00");

  // Apply changes only the selected first scene; the second keeps its title.
  QTest::mouseClick(titles.findChild<QPushButton*>(QStringLiteral("bbApply")), Qt::LeftButton);
  EXPECT_EQ(list_.Model().Scene(0).Title, "Scene 1: " + datecode);
  EXPECT_EQ(list_.Model().Scene(0).SubTitle, "Duration = 04.00");
  EXPECT_EQ(list_.Model().Scene(1).Title, "Beach");
  // The list adds its own Scene 1 prefix in front of the new title, hence the words twice.
  EXPECT_EQ(Texts().first(), "Scene 1: Scene 1: " + datecode);
  EXPECT_EQ(detail_.CaptionText(), "Scene 1: " + datecode + "\nDuration = 04.00");
  EXPECT_TRUE(list_.Model().Modified());

  // Cancel hides the dialog and emits CloseRequested exactly once.
  QTest::mouseClick(titles.findChild<QPushButton*>(QStringLiteral("bbCancel")), Qt::LeftButton);
  EXPECT_FALSE(titles.isVisible());
  EXPECT_EQ(closing.size(), 1);
}

TEST_F(SceneEditor, CancelAtTheContinuePromptLeavesTheEditorOpenAndRunsNothing) {
  WriteScenes({{0, 100}, {100, 250}});
  Open();
  ASSERT_TRUE(list_.InsertSceneAt(200));
  QString asked;
  // The prompt is answered with Cancel, and its text is kept to check the question.
  test::AnswerNextMessageBox(QMessageBox::Cancel, &asked);
  // Cancel refuses the command: the editor stays open, the split at 200 stays unsaved, and the
  // file still holds the two scenes written at the start.
  EXPECT_FALSE(list_.ContinueBeforeSceneCommand());
  EXPECT_TRUE(asked.startsWith("To continue, you must close the Scenes Editor.")) << asked.toStdString();
  EXPECT_TRUE(list_.EditorOpen());
  EXPECT_TRUE(list_.Model().Modified());
  EXPECT_EQ(Reread(), (Frames{{0, 100}, {100, 250}}));
}

// The answer to the continue prompt is for that command only: changes
// made after the editor is opened again are asked about when it closes.
TEST_F(SceneEditor, AfterTheContinuePromptLaterChangesAreStillAskedAbout) {
  WriteScenes({{0, 100}, {100, 250}});
  Open();
  ASSERT_TRUE(list_.InsertSceneAt(200));
  test::AnswerNextMessageBox(QMessageBox::No);
  // The command may go on, and the editor closes.
  EXPECT_TRUE(list_.ContinueBeforeSceneCommand());
  EXPECT_FALSE(list_.EditorOpen());
  EXPECT_FALSE(list_.Model().Modified());  // No drops the changes
  EXPECT_EQ(SceneFrames(), (Frames{{0, 100}, {100, 250}}));

  // Reopening starts afresh: the split at 50 is asked about at close with the usual save question,
  // and Yes writes three scenes.
  list_.OpenEditor();
  ASSERT_TRUE(list_.InsertSceneAt(50));
  QString asked;
  test::AnswerNextMessageBox(QMessageBox::Yes, &asked);
  EXPECT_TRUE(list_.CloseEditor());
  EXPECT_EQ(asked, SaveScenesQuestion(video_));
  EXPECT_EQ(Reread(), (Frames{{0, 50}, {50, 100}, {100, 250}}));

  // And the prompt's Yes saves before the command reads the file.
  list_.OpenEditor();
  ASSERT_TRUE(list_.InsertSceneAt(150));
  test::AnswerNextMessageBox(QMessageBox::Yes);
  EXPECT_TRUE(list_.ContinueBeforeSceneCommand());
  // The file now holds the earlier three scenes plus the split at 150.
  EXPECT_EQ(Reread(), (Frames{{0, 50}, {50, 100}, {100, 150}, {150, 250}}));
}

TEST_F(SceneEditor, AFailedSaveIsReportedAndKeepsTheChanges) {
  WriteScenes({{0, 100}, {100, 250}});
  Open();
  ASSERT_TRUE(list_.InsertSceneAt(200));
  // A folder where the scene file goes cannot be replaced by it.
  ASSERT_TRUE(QFile::remove(dir_.filePath("clip.scn")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("clip.scn"));

  QString reported;
  test::AnswerNextMessageBox(QMessageBox::Ok, &reported);
  // The save fails, one message box names the scene file, and the split stays in the model as
  // unsaved.
  EXPECT_FALSE(list_.Save());
  EXPECT_TRUE(reported.contains(dir_.filePath("clip.scn"))) << reported.toStdString();
  EXPECT_TRUE(list_.Model().Modified());

  // Closing with Yes: the save fails again, the editor stays open with its
  // scenes.
  test::OnNextModal([&](QWidget& question) {
    // The save question gets Yes, then an Ok is queued for the error box that the failed save
    // opens next.
    static_cast<QMessageBox&>(question).button(QMessageBox::Yes)->click();
    test::AnswerNextMessageBox(QMessageBox::Ok);
  });
  // CloseEditor returns false, and the editor keeps its three scenes and its modified state.
  EXPECT_FALSE(list_.CloseEditor());
  EXPECT_TRUE(list_.EditorOpen());
  EXPECT_EQ(list_.Model().Count(), 3);
  EXPECT_TRUE(list_.Model().Modified());
}

TEST_F(SceneEditor, APictureChosenInTheSceneIsShownAndLeadsBackToItsFrame) {
  WriteScenes({{0, 100}, {100, 250}});
  Open();
  ClickItem(1);
  ASSERT_EQ(list_.SelectedIndex(), 1);
  // Frame 110 lies in scene 2 (100-250) and is stored as offset 10 from the scene's first frame.
  ASSERT_TRUE(list_.ChoosePicture(110));
  EXPECT_EQ(list_.Model().Scene(1).ThumbOffset, 10);
  EXPECT_TRUE(list_.Model().Modified());
  auto* picture = detail_.findChild<QLabel*>(QStringLiteral("ImageScene"));
  ASSERT_FALSE(picture->pixmap().isNull());
  // Fitted into the 128 x 96 box with its proportions: 4:3.
  EXPECT_EQ(picture->pixmap().size(), QSize(128, 96));

  QSignalSpy seeks(&list_, &SceneListPane::SeekRequested);
  // Clicking the picture seeks to the absolute frame again, 100 + 10 = 110.
  QTest::mouseClick(picture, Qt::LeftButton);
  ASSERT_EQ(seeks.size(), 1);
  EXPECT_EQ(seeks.first().at(0).toUInt(), 110u);
}

TEST_F(SceneEditor, NextAndPreviousSceneStarts) {
  WriteScenes({{0, 100}, {100, 250}});
  Open();
  // From 50 the next start is 100; inside the last scene there is no next start, so the frame
  // count comes back. Backwards, 120 gives 100, and 0 stays at 0.
  EXPECT_EQ(list_.NextSceneStart(50), 100u);
  EXPECT_EQ(list_.NextSceneStart(120), kFrames);  // inside the last scene: the end
  EXPECT_EQ(list_.PreviousSceneStart(120), 100u);
  EXPECT_EQ(list_.PreviousSceneStart(0), 0u);
}

}  // namespace
}  // namespace tavrin::ui

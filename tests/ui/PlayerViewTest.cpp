// The player on its own, offscreen, over a real preview of the shared clips:
// its states and message texts, its layout, the timer's texts against
// tavrin-cli, navigation, the sliders, the inlay anchor and full screen.
#include "app/ActionTable.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWidestringAction.h"
#include "files/AviFichier.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_sceneDetect.h"
#include "preview/Tviewdm.h"
#include "support/TestSupport.h"
#include "ui/PlayerPicture.h"
#include "ui/PlayerTexts.h"
#include "ui/TLinkEdit.h"
#include "ui/TVueFrame.h"

#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavrin;
using tavrin::test::ClipPath;
using tavrin::test::RunProgram;
using tavrin::ui::TVueFrame;

namespace {

// Each test gets an action list with an overlay font default, a preview, and a shown 700 x 560
// player view over them.
class Player : public ::testing::Test {
 protected:
  Player() {
    ActionDefaults defaults;
    defaults.overlayFont = KtFont{.Name = "Arial", .Size = 16, .Color = 0xFFFFFF};
    CreateMainActions(actions, defaults);
    view = std::make_unique<TVueFrame>(actions, preview);
    view->resize(700, 560);
    view->show();
  }
  ~Player() override {
    // The view goes first, before the record it may point to and the preview it shows.
    view.reset();
  }
  // Opens `file` as the current video.
  bool Open(const QString& file) {
    // The current video is set before the preview loads, so the state chosen by the load applies
    // to this record; layout and processEvents then settle geometry and visibility before the
    // checks.
    record = std::make_unique<TaviFichier>(file);
    view->SetCurrentVideo(record.get());
    const bool shown = preview.LoadPreview(record.get());
    view->LayoutPlayer();
    QCoreApplication::processEvents();
    return shown;
  }
  template <class A>
  A* Action(const char* id) {
    return dynamic_cast<A*>(actions.FindById(QString::fromLatin1(id)));
  }
  std::int64_t Position() {
    // Starts at -1, so if CurrentPosition leaves it unwritten the result reads -1.
    std::int64_t p = -1;
    preview.CurrentPosition(&p);
    return p;
  }

  TKtActionList actions;
  preview::Tviewdm preview{nullptr, false};
  std::unique_ptr<TaviFichier> record;
  std::unique_ptr<TVueFrame> view;
};

// The heading that starts every message text.
QString Intro() { return QStringLiteral("<br><br><br><b><i><SIZE 14>Video not available</size></i></b><br><br>"); }

}  // namespace

TEST_F(Player, EachMessageCodeHasItsText) {
  TaviFichier video(QStringLiteral("/Videos/Holiday.AVI"));
  video.Codec = QStringLiteral("CDVC");
  const QString file = QStringLiteral("The file<br><br><b><color blue>/videos/holiday.avi</color></b><br>");
  const QString noFilter = QStringLiteral(
      "There is no directshow filter on your system that can decompress the<br><B><COLOR BLUE>codec CDVC</COLOR></B><br><br>");
  // Codes 1 to 5 name the whole path in lower case; 6 to 8 name the codec taken from video.Codec;
  // 9 names only the file name.
  const std::pair<int, QString> cases[] = {
      {1, file + "is not found."},
      {2, file + "<br>seems to have a non standard DV codec.<br>To show the video, try to change the codec \"CDVC\" to \"dvsd\"."},
      {3, file + "<br>has only audio streams"},
      {4, file + "<br>seems not to be a correct AVI file."},
      {5, file + "<br>seems not to be a correct DV file."},
      {6, noFilter + "<i>You can play the Audio</i>"},
      {7, noFilter + "<i>Unknown audio</i>"},
      {8, noFilter + "<i>No Audio</i>"},
      {9, "Temporary break of the video<br>to execute a command<br><br><b><color blue>holiday.avi</color></b>"},
  };
  view->SetCurrentVideo(&video);
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    // The text function and the shown box must agree for each code.
    EXPECT_EQ(ui::PlayerMessageText(code, video), Intro() + text);
    view->ShowPlayerMessage(code);
    EXPECT_EQ(view->MessageBox()->RichText(), Intro() + text);
    EXPECT_EQ(view->PlayerState(), TVueFrame::State::Message);
    EXPECT_TRUE(view->MessageBox()->isVisible());
    EXPECT_FALSE(view->PositionSlider()->isVisible());
    EXPECT_FALSE(view->CornerSquare()->isVisible());
  }
  // Without a current video the box keeps its text.
  view->SetCurrentVideo(nullptr);
  // Without a current video the box keeps its last text, code 9's, at cases[8].
  view->ShowPlayerMessage(1);
  EXPECT_EQ(view->MessageBox()->RichText(), Intro() + cases[8].second);
}

TEST_F(Player, RealFilesChooseTheirStates) {
  QTemporaryDir dir;
  const QString soundOnly = dir.filePath("sound.avi");
  // ffmpeg copies only the audio (-vn) of a DV clip, giving an AVI with no video stream.
  RunProgram("ffmpeg", {"-v", "error", "-y", "-i", ClipPath("type2_pal.avi"), "-vn", "-c:a", "copy", "-f", "avi", soundOnly});
  const QString garbage = dir.filePath("garbage.avi");
  tavrin::test::WriteBytes(garbage, QByteArray(4000, '\x7f'));

  EXPECT_TRUE(Open(ClipPath("type1_pal.avi")));
  EXPECT_EQ(view->PlayerState(), TVueFrame::State::Video);
  EXPECT_TRUE(view->CornerSquare()->isVisible());
  EXPECT_FALSE(view->MessageBox()->isVisible());
  // The first picture arrives asynchronously, so the test waits up to five seconds for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !view->Picture()->Picture().isNull(); }, 5000));

  EXPECT_FALSE(Open(dir.filePath("missing.avi")));
  EXPECT_EQ(view->MessageBox()->RichText(), ui::PlayerMessageText(1, *record));

  EXPECT_FALSE(Open(garbage));
  EXPECT_EQ(view->MessageBox()->RichText(), ui::PlayerMessageText(4, *record));

  // A DV file whose header names another DV codec is still shown.
  EXPECT_TRUE(Open(tavrin::test::CopyClipAsFourCC("type2_pal.avi", dir.path(), "CDVC")));
  EXPECT_EQ(view->PlayerState(), TVueFrame::State::Video);

  ASSERT_TRUE(Open(soundOnly));
  EXPECT_EQ(view->PlayerState(), TVueFrame::State::Audio);
  EXPECT_EQ(view->MessageBox()->RichText(), ui::PlayerMessageText(3, *record));
  EXPECT_TRUE(view->PositionSlider()->isVisible());
  EXPECT_FALSE(view->CornerSquare()->isVisible());
  // The slider moves the sound: the end key takes it to its end.
  view->PositionSlider()->setFocus();
  QTest::keyClick(view->PositionSlider(), Qt::Key_End);
  // The End key only has to get past 90% of PreviewStop, not onto its last unit.
  EXPECT_GT(Position(), preview.PreviewStop() * 9 / 10);
  QTest::keyClick(view->PositionSlider(), Qt::Key_Home);
  EXPECT_EQ(Position(), 0);
}

TEST_F(Player, AWidePictureIsFittedAndCentred) {
  ASSERT_TRUE(Open(ClipPath("type2_pal.avi")));
  // A 16:9 DV picture shows 720 x 405; the area is made 600 x 400.
  record->Height = 405;
  view->resize(650, 560);
  view->LayoutPlayer();
  // The first layout measures the picture area; the second resize adds the difference, e.g. an
  // area 380 high at 560 makes the frame 580 high.
  view->resize(650, 560 + 400 - view->PictureArea().height());
  view->LayoutPlayer();
  const QRect area = view->PictureArea();
  ASSERT_EQ(area.size(), QSize(600, 400));
  const QRect picture = view->Picture()->geometry();
  // 405 × 600 / 720 = 337.5, cut to 337.
  EXPECT_EQ(picture.size(), QSize(600, 337));  // 405 x 600 div 720
  EXPECT_EQ(picture.left(), area.left());
  EXPECT_EQ(picture.top() - area.top(), 31);  // (400 - 337) div 2
  // The controls around it.
  EXPECT_EQ(view->PositionSlider()->geometry().left(), picture.left() - 8);
  EXPECT_EQ(view->PositionSlider()->geometry().top(), picture.top() - 30);
  EXPECT_EQ(view->PositionSlider()->geometry().width(), picture.width() + 16);
  EXPECT_EQ(view->CornerSquare()->pos(), QPoint(picture.right() + 1 - 4, picture.bottom() + 1 - 4));
  EXPECT_EQ(view->TimeStamp()->geometry().top(), picture.bottom() + 1 + 4);
  EXPECT_EQ(view->InlayVertical()->geometry().left(), picture.right() + 1 - 4);
  // The time stamp's font grows with the frame.
  EXPECT_EQ(view->TimeStamp()->font().pointSize(), 650 / 48);
  view->resize(480, 400);
  EXPECT_EQ(view->TimeStamp()->font().pointSize(), 10);
}

TEST_F(Player, AFileWithoutPictureSizeTakesTheMessageBoxShapeWithoutChangingItsRecord) {
  QTemporaryDir dir;
  const QString soundOnly = dir.filePath("sound.avi");
  RunProgram("ffmpeg", {"-v", "error", "-y", "-i", ClipPath("type2_pal.avi"), "-vn", "-c:a", "copy", "-f", "avi", soundOnly});
  ASSERT_TRUE(Open(soundOnly));
  // The sound-only file has no picture size, and the layout leaves those zeros in the record.
  EXPECT_EQ(record->Width, 0);
  EXPECT_EQ(record->Height, 0);
  const QSize box = view->MessageBox()->size();
  const QSize picture = view->Picture()->size();
  // The same shape, to a pixel of rounding.
  EXPECT_NEAR(double(picture.width()) / picture.height(), double(box.width()) / box.height(), 0.01);
}

TEST_F(Player, NavigationStepsByFramesOrByTime) {
  using ui::PlayerStep;
  struct Case {
    PlayerStep step;
    double rate;
    bool forward;
    bool byFrames;
    std::int64_t amount;
  };
  // With a rate, steps count frames: a second at 29.97 is 30, a minute is 29.97 × 60 = 1798.2, cut
  // to 1798, and a second at 2.5 is 2. With rate 0 they count time, a minute being 60 times a
  // second and a frame a 25th of one.
  for (const Case& c : {Case{PlayerStep::Frame, 25, true, true, 1}, Case{PlayerStep::Frame, 25, false, true, -1},
                        Case{PlayerStep::Second, 29.97, true, true, 30}, Case{PlayerStep::Minute, 29.97, true, true, 1798},
                        Case{PlayerStep::Minute, 29.97, false, true, -1798}, Case{PlayerStep::Second, 2.5, true, true, 2},
                        Case{PlayerStep::Frame, 0, true, false, 400000}, Case{PlayerStep::Second, 0, false, false, -10000000},
                        Case{PlayerStep::Minute, 0, true, false, 600000000}}) {
    const ui::PlayerStepAmount a = ui::StepAmount(c.step, c.rate, c.forward);
    EXPECT_EQ(a.byFrames, c.byFrames);
    EXPECT_EQ(a.amount, c.amount) << c.rate;
  }
  ASSERT_TRUE(Open(ClipPath("type1_ntsc.avi")));
  view->aeAvanceLow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Position() == 1; }, 5000));
  view->aeAvanceMedium();  // 30 frames, past the 29 of the file: the last
  EXPECT_TRUE(QTest::qWaitFor([&] { return Position() == preview.PreviewStop() - 1; }, 5000));
  view->aeReculeStart();
  // Jumps to the start and end take effect at once, while steps are waited for.
  EXPECT_EQ(Position(), 0);
  view->aeAvanceEnd();
  EXPECT_EQ(Position(), preview.PreviewStop() - 1);
  view->aeReculeHigh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Position() == 0; }, 5000));
}

TEST_F(Player, TheTimerShowsWhatTheCliReadsOfTheFrameInView) {
  Action<TWidestringAction>("waFormatAfficherDatecode")->SetValue(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
  ASSERT_TRUE(Open(ClipPath("type1_pal.avi")));
  const auto cli = RunProgram(tavrin::test::CliPath(), {"--frames", ClipPath("type1_pal.avi")});
  const QStringList dates = tavrin::test::FramesColumn(cli.out, "datecode");
  const QStringList codes = tavrin::test::FramesColumn(cli.out, "timecode");
  // At least 18 rows, so dates[17] exists.
  ASSERT_GT(dates.size(), 17);
  for (int n : {17, 4}) {
    SCOPED_TRACE(n);
    preview.SeekAndWait(n);
    // Calls the timer's handler directly, so the texts reflect the seek without waiting for the
    // timer.
    view->Timer1Timer();
    EXPECT_EQ(view->Display().Datecode, dates[n]);
    // A copy is made because replace works in place and codes is const.
    EXPECT_EQ(view->Display().Timecode, QString(codes[n]).replace(':', '.'));
    EXPECT_EQ(view->Display().Position, QString::asprintf("0:00:00:%.2d", n));
    EXPECT_EQ(view->TimeStamp()->text(), view->Display().Position);
    // The slider is in milliseconds at 25 frames per second, e.g. frame 17 gives 680.
    EXPECT_EQ(view->Display().Slider, n * 1000 / 25);
    EXPECT_EQ(view->Display().Audio1, QStringLiteral("48000Hz 16Bits stereo"));
    EXPECT_EQ(view->Display().Audio2, QStringLiteral("PCM 192000 bytes/s"));
    EXPECT_EQ(view->Display().ImageSize, record->ImageText + " 4x3)");
  }
  // Without the detector (a video that is not DV) the codes read "-".
  ASSERT_TRUE(Open(ClipPath("mjpeg.avi")));
  view->Timer1Timer();
  EXPECT_EQ(view->Display().Datecode, QStringLiteral("-"));
  EXPECT_EQ(view->Display().Timecode, QStringLiteral("-"));
  EXPECT_TRUE(view->Display().Audio1.isEmpty());
}

TEST(PlayerTexts, AudioLinesAndPositions) {
  filters::TDVFrameInfo info;
  info.SampleRate = 48000;
  info.Bits = 16;
  struct Case {
    std::uint32_t channels;
    const char* line1;
    const char* line2;
  };
  for (const Case& c : {Case{0, "N/A", ""}, Case{1, "48000Hz 16Bits mono", "PCM 96000 bytes/s"},
                        Case{3, "48000Hz 16Bits 3  channels", "PCM 288000 bytes/s"},
                        Case{4, "48000Hz 16Bits stereo(2x)", "PCM 384000 bytes/s"}}) {
    info.Channels = c.channels;
    const ui::PlayerAudioLines lines = ui::AudioLinesOf(info);
    EXPECT_EQ(lines.line1, QString::fromLatin1(c.line1));
    EXPECT_EQ(lines.line2, QString::fromLatin1(c.line2));
  }
  // 3725 seconds are 1 h 2 min 5 s, and the 7 left-over frames give the last field.
  EXPECT_EQ(ui::PlayerPositionText(25 * 3725 + 7, 25), QStringLiteral("1:02:05:07"));
  EXPECT_EQ(ui::PlayerPositionText(1798, 29.97), QStringLiteral("0:00:59:29"));
  // With rate 0 the position is a time, on the same scale as the time steps above where a second
  // is 10000000: 61.2345678 s shows as one minute, one second and 234 ms.
  EXPECT_EQ(ui::PlayerPositionText(612345678, 0), QStringLiteral("0:01:01:234"));
  EXPECT_EQ(ui::FitRect(QRect(0, 0, 600, 400), 720, 405), QRect(0, 31, 600, 337));
  // A square 400 x 400 in a 600 x 400 area is centred: 10 + (600 − 400) / 2 = 110.
  EXPECT_EQ(ui::FitRect(QRect(10, 0, 600, 400), 400, 400), QRect(110, 0, 400, 400));
}

TEST_F(Player, TheCornerSquareAndTheMousePlaceTheInlay) {
  ASSERT_TRUE(Open(ClipPath("type2_pal.avi")));
  auto* edit = Action<TCheckAction>("caEditerIncrust");
  ASSERT_FALSE(edit->Checked());
  QTest::mouseClick(view->CornerSquare(), Qt::LeftButton);
  EXPECT_TRUE(edit->Checked());
  EXPECT_TRUE(view->InlayHorizontal()->isVisible());
  EXPECT_TRUE(view->InlayVertical()->isVisible());
  // The vertical slider runs inverted against iaIncrustY, so its End key (the top) gives Y 0.
  EXPECT_EQ(view->InlayVertical()->value(), 1000 - Action<TIntegerAction>("iaIncrustY")->Value());

  view->InlayHorizontal()->setFocus();
  QTest::keyClick(view->InlayHorizontal(), Qt::Key_Home);
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustX")->Value(), 0);
  view->InlayVertical()->setFocus();
  QTest::keyClick(view->InlayVertical(), Qt::Key_End);  // the top of the slider
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustY")->Value(), 0);

  // Pressing in the picture places the anchor and plays; releasing returns
  // to the paused state it came from.
  auto* picture = view->Picture();
  const QPoint at(picture->width() / 4, picture->height() / 2);
  QTest::mousePress(picture, Qt::LeftButton, {}, at);
  // Each coordinate maps to 0..1000 of the picture, e.g. x 150 in a 600-wide picture gives 250.
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustX")->Value(), at.x() * 1000 / picture->width());
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustY")->Value(), at.y() * 1000 / picture->height());
  EXPECT_TRUE(preview.IsPlaying());
  QTest::mouseRelease(picture, Qt::LeftButton, {}, at);
  EXPECT_FALSE(preview.IsPlaying());

  QTest::mouseClick(view->CornerSquare(), Qt::LeftButton);
  EXPECT_FALSE(edit->Checked());
  EXPECT_FALSE(view->InlayHorizontal()->isVisible());
  // Not editing: a press changes nothing.
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustX")->Value(), at.x() * 1000 / picture->width());
}

TEST_F(Player, FullScreenMovesThePictureOntoThePlateAndBack) {
  ASSERT_TRUE(Open(ClipPath("type2_pal.avi")));
  view->SetFullScreen(true);
  EXPECT_TRUE(view->IsFullScreen());
  EXPECT_TRUE(view->Plate()->isVisible());
  EXPECT_EQ(view->Picture()->parentWidget(), view->Plate());
  const QSize screen = view->PictureArea().size();
  // In full screen the picture is fitted to the whole area from its origin.
  const QRect fit = ui::FitRect(QRect(QPoint(0, 0), screen), record->Width, record->Height);
  EXPECT_EQ(view->Picture()->geometry(), fit);
  // Escape on the plate leaves full screen.
  QTest::keyClick(view->Plate(), Qt::Key_Escape);
  EXPECT_FALSE(view->IsFullScreen());
  EXPECT_FALSE(view->Plate()->isVisible());
  // Leaving full screen gives the picture back to the view and shows it again.
  EXPECT_EQ(view->Picture()->parentWidget(), view.get());
  EXPECT_TRUE(view->Picture()->isVisible());
}

// Has no assertions: passing means the view is destroyed while playing with a step pending, and
// the preview is then cleared, without blocking.
TEST_F(Player, ClosingWhilePlayingOrSeekingNeverHangs) {
  ASSERT_TRUE(Open(ClipPath("type1_pal.avi")));
  preview.SetPlaying(true);
  view->aeAvanceLow();
  view->Timer1Timer();
  view.reset();
  preview.ClearPreview();
}


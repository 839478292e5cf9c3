/*
 * Checks the subtitle and scene-list text exports byte for byte. The SRT and WebVTT cases feed a
 * writer a list of frame events through Subtitles. That helper lets the writer name its own file
 * beside a clip in a temporary folder, closes it and reads the bytes back. The SceneText fixture
 * writes three scenes to the clip's scene file in SetUp and hands ExportScenesText a table of
 * per-frame datecodes and timecodes, then splits the output into a header, one line per scene and
 * a footer. Further tests cover an aborted export, an unwritable folder, a write that fails
 * partway, and how export destinations are chosen.
 */
#include "SceneTestSupport.h"
#include "base/IoError.h"
#include "scenes/SceneDetails.h"
#include "scenes/WriteScene.h"
#include "scenes/WriteScnText.h"
#include "scenes/WriteSrt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace tavrin {
namespace {

// One subtitle change: from frame on, the two text lines are shown until the next event; an event
// with both lines empty only ends the previous text.
struct SrtEvent {
  std::uint32_t frame;
  const char* line1;
  const char* line2;
};

// The subtitle file `Writer` writes beside clip.avi, with `extension`.
template <class Writer>
QByteArray Subtitles(const char* extension, double rate, std::initializer_list<SrtEvent> events) {
  QTemporaryDir dir;
  Writer writer(dir.filePath(QStringLiteral("clip.avi")), rate);
  // The writer derives its own path from the video path by swapping the extension, so clip.avi
  // becomes clip.srt or clip.vtt.
  EXPECT_EQ(writer.Path(), dir.filePath(QStringLiteral("clip") + QLatin1String(extension)));
  for (const SrtEvent& e : events) writer.Event(e.frame, QString::fromUtf8(e.line1), QString::fromUtf8(e.line2));
  // Close must come before reading, so that everything written has reached the file; the text of
  // the last event is still left out, as the pending-subtitle case shows.
  writer.Close();
  return test::ReadBytes(writer.Path());
}

QByteArray Srt(double rate, std::initializer_list<SrtEvent> events) {
  return Subtitles<TWriteSrt>(".srt", rate, events);
}

TEST(TextExports, SubtitleBlocks) {
  struct Case {
    const char* name;
    double rate;
    std::initializer_list<SrtEvent> events;
    const char* file;
  };
  // Times follow frame / rate: at 25 fps, frame 10 is 0.4 s and shows as 00:00:00,400. In the
  // 29.97 case, the expected values match 30000/1001 fps, so frame 30 is 30 × 1001 / 30000 = 1.001
  // s. Hours are not capped at two digits: 9000000 / 25 = 360000 s = 100 h.
  const Case cases[] = {
      {"a change and an end",
       25,
       {{0, "A", "B"}, {25, "A", "C"}, {50, "", ""}},
       "1\r\n00:00:00,000 --> 00:00:01,000\r\nA\r\nB\r\n\r\n"
       "2\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nC\r\n\r\n"},
      {"the example block",
       25,
       {{25, "12/08/2006", "14:03:21"}, {50, "", ""}},
       "1\r\n00:00:01,000 --> 00:00:02,000\r\n12/08/2006\r\n14:03:21\r\n\r\n"},
      {"an empty first text is a space",
       25,
       {{10, "", "X"}, {20, "", ""}},
       "1\r\n00:00:00,400 --> 00:00:00,800\r\n \r\nX\r\n\r\n"},
      {"an empty second text is a space",
       25,
       {{0, "X", ""}, {5, "Y", "Z"}},
       "1\r\n00:00:00,000 --> 00:00:00,200\r\nX\r\n \r\n\r\n"},
      {"empty events write nothing", 25, {{0, "", ""}, {10, "", ""}}, ""},
      {"29.97 frames per second",
       29.97,
       {{1, "a", "b"}, {30, "", ""}},
       "1\r\n00:00:00,033 --> 00:00:01,001\r\na\r\nb\r\n\r\n"},
      {"hours past 99",
       25,
       {{9000000, "a", "b"}, {9000025, "", ""}},
       "1\r\n100:00:00,000 --> 100:00:01,000\r\na\r\nb\r\n\r\n"},
      {"a line break inside a text stays in its line", 25, {{0, "a\nb", "c"}, {1, "", ""}},
       "1\r\n00:00:00,000 --> 00:00:00,040\r\na b\r\nc\r\n\r\n"},
      {"a pending subtitle is dropped at the end", 25, {{0, "A", "B"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE puts the case name on any failure, since every case runs inside this one test.
    EXPECT_EQ(Srt(c.rate, c.events), QByteArray(c.file));
  }
}

TEST(TextExports, WebVttCues) {
  struct Case {
    const char* name;
    double rate;
    std::initializer_list<SrtEvent> events;
    const char* cues;  // after the header
  };
  // WebVTT uses a dot before the milliseconds, escapes <, > and & so that text cannot turn into
  // markup or a cue arrow, and drops an empty or blank line rather than writing it, because a
  // blank line would end the cue. The NTSC case checks 107892 × 1001 / 30000 = 3599.996 s, shown
  // as 00:59:59.996.
  const Case cases[] = {
      {"two cues", 25, {{25, "12/08/2006", "14:03:21"}, {50, "12/08/2006", "14:03:22"}, {75, "", ""}},
       "1\r\n00:00:01.000 --> 00:00:02.000\r\n12/08/2006\r\n14:03:21\r\n\r\n"
       "2\r\n00:00:02.000 --> 00:00:03.000\r\n12/08/2006\r\n14:03:22\r\n\r\n"},
      {"empty lines are left out, not written as blank lines that end the cue", 25,
       {{0, "", "X"}, {10, "Y", " "}, {20, "", ""}},
       "1\r\n00:00:00.000 --> 00:00:00.400\r\nX\r\n\r\n2\r\n00:00:00.400 --> 00:00:00.800\r\nY\r\n\r\n"},
      {"markup characters and arrows stay text", 25, {{0, "a<b> & c", "x --> y"}, {1, "", ""}},
       "1\r\n00:00:00.000 --> 00:00:00.040\r\na&lt;b&gt; &amp; c\r\nx --&gt; y\r\n\r\n"},
      {"an NTSC hour", 29.97, {{107892, "a", "b"}, {107922, "", ""}},
       "1\r\n00:59:59.996 --> 01:00:00.997\r\na\r\nb\r\n\r\n"},
      {"no cue: the header alone", 25, {{0, "", ""}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every file starts with the WEBVTT line and a blank line, even when no cue follows.
    EXPECT_EQ(Subtitles<TWriteVtt>(".vtt", c.rate, c.events), QByteArray("WEBVTT\r\n\r\n") + c.cues);
  }
}

// Three scenes with captions, written to a scene file beside clip.avi.
class SceneText : public testing::Test {
 protected:
  void SetUp() override {
    // The scene file goes beside this video, and the export reads it from there.
    video_ = dir_.filePath(QStringLiteral("clip.avi"));
    TwriteScene writer(video_);
    // The scenes run from frame 0 to 250, from 250 to 300, and from 300 to 1537; the second scene
    // has an empty title, and the third has no caption.
    for (const SceneItem& item : test::MakeScenes(
             {{0, 250, "Beach", "Sun, sand"}, {250, 300, "", "Waves"}, {300, 1537, "Night"}}, context_))
      ASSERT_TRUE(writer.AddScene(*item.Scene));
  }
  QStringList Lines(const QString& path) {
    const QByteArray bytes = test::ReadBytes(path);
    // Each line, the last one included, must end in CRLF; splitting on it then leaves one empty
    // trailing element, which removeLast drops.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
  }
  // The header repeats the video path in lower case and ends with an empty line, giving 11 lines.
  static QStringList Header(const QString& videoPath) {
    return {"//--------------------------------------------------",
            "// List of scenes of the video file:",
            "//",
            "// ***   " + videoPath.toLower() + "   ***",
            "//",
            "// exported by Tavrin version 8.3.7 en",
            "// with format:",
            "// scene number, start, end, duration, datecode, timecode, caption",
            "//",
            "//--------------------------------------------------",
            ""};
  }
  // The footer has 5 lines: a blank line, a rule, the end time, a web site line and a closing
  // rule. The end time changes from run to run, so only its shape is matched.
  static void ExpectFooter(const QStringList& footer) {
    ASSERT_EQ(footer.size(), 5);
    EXPECT_EQ(footer[0], "");
    EXPECT_EQ(footer[1], "//--------------------------------------------------");
    // Long date of the English test settings, the word at, and the time.
    EXPECT_TRUE(QRegularExpression(R"(^// Terminated at \w+ \d{1,2} \w+ \d{4} at \d\d:\d\d:\d\d$)")
                    .match(footer[2])
                    .hasMatch())
        << footer[2].toStdString();
    EXPECT_EQ(footer[3], "// Visit my web site \"https://tavrin.org\"");
    EXPECT_EQ(footer[4], "//--------------------------------------------------");
  }

  QTemporaryDir dir_;
  QString video_;
  SceneContext context_ = test::PalContext();
  // A 2000-frame source of datecodes and timecodes, keyed by each scene's start frame. Frame 300
  // has neither, which makes the third scene print N/A twice. It also records every frame sought.
  test::TableFrames frames_{2000,
                            {{0, {test::Date(2006, 8, 12, 14, 3, 21), TTimecodeFields{1, 2, 3, 4}}},
                             {250, {test::Date(2006, 8, 12, 14, 3, 31), TTimecodeFields{1, 2, 13, 4}}},
                             {300, {std::nullopt, std::nullopt}}}};
};

TEST_F(SceneText, AThreeSceneFileGivesHeaderLinesAndFooter) {
  const QString destination = dir_.filePath(QStringLiteral("out_scn.txt"));
  int calls = 0;
  // The progress callback must see indexes 0, 1 and 2 in order, each time with a count of 3;
  // returning true lets the export continue.
  EXPECT_TRUE(ExportScenesText(video_, destination, context_, &frames_, [&](int index, int count) {
    EXPECT_EQ(index, calls++);
    EXPECT_EQ(count, 3);
    return true;
  }));
  const QStringList lines = Lines(destination);
  ASSERT_EQ(lines.size(), 11 + 3 + 5);
  EXPECT_EQ(lines.mid(0, 11), Header(video_));
  // At 25 fps, scene 1 covers frames 0 to 249: its end shows the last frame, 9 s and 24 frames.
  // Its duration is 250 frames = 10.00, written as seconds and then frames.
  EXPECT_EQ(lines[11], "  1, 0:00:00:00, 0:00:09:24, 10.00,  12/08/2006 14:03:21, 01.02.03.04, Beach, Sun, sand");
  EXPECT_EQ(lines[12], "  2, 0:00:10:00, 0:00:11:24, 02.00,  12/08/2006 14:03:31, 01.02.13.04, , Waves");
  // The third scene starts at frame 300 = 12 s. It ends at frame 1536 = 61 s 11 frames, giving
  // 0:01:01:11, and 1237 frames last 49 s 12 frames.
  EXPECT_EQ(lines[13], "  3, 0:00:12:00, 0:01:01:11, 49.12, N/A, N/A, Night, ");
  ExpectFooter(lines.mid(14));
  // Each scene's start frame is sought exactly once.
  EXPECT_EQ(frames_.seeks, (std::vector<std::uint32_t>{0, 250, 300}));  // no pictures taken
}

TEST_F(SceneText, ZeroScenesGiveHeaderAndFooter) {
  // Deleting the scene file leaves the export with no scenes, so only the 11 header lines and the
  // 5 footer lines remain.
  QFile::remove(dir_.filePath(QStringLiteral("clip.scn")));
  // Passing true puts the output beside the video, and the empty folder argument is not used.
  const QString destination = SceneExportPath(video_, QStringLiteral("_scn.txt"), true, QString());
  EXPECT_EQ(destination, dir_.filePath(QStringLiteral("clip_scn.txt")));
  EXPECT_TRUE(ExportScenesText(video_, destination, context_, &frames_));
  const QStringList lines = Lines(destination);
  ASSERT_EQ(lines.size(), 16);
  EXPECT_EQ(lines.mid(0, 11), Header(video_));
  ExpectFooter(lines.mid(11));
}

TEST_F(SceneText, AnAbortedExportStillEndsWithItsFooter) {
  const QString destination = dir_.filePath(QStringLiteral("out_scn.txt"));
  // The callback allows index 0 and refuses index 1. The export then returns false after one scene
  // line, yet it still writes the footer.
  EXPECT_FALSE(ExportScenesText(video_, destination, context_, &frames_, [](int index, int) { return index < 1; }));
  const QStringList lines = Lines(destination);
  ASSERT_EQ(lines.size(), 11 + 1 + 5);
  EXPECT_TRUE(lines[11].startsWith("  1, "));
  ExpectFooter(lines.mid(12));
}

TEST_F(SceneText, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
  const QString destination = dir_.filePath(QStringLiteral("missing/out_scn.txt"));
  // The folder does not exist, so the export throws IoError instead of returning false, and no
  // partial file remains.
  EXPECT_THROW(ExportScenesText(video_, destination, context_, &frames_), IoError);
  EXPECT_FALSE(QFile::exists(destination));
  // The subtitle writer opens its file in its constructor, so an unwritable folder already throws
  // there.
  EXPECT_THROW(TWriteSrt(dir_.filePath(QStringLiteral("missing/clip.avi")), 25), IoError);
}

TEST_F(SceneText, AFailedWriteRemovesTheUnfinishedFile) {
  // A file size limit makes writes past 400 bytes fail (EFBIG) as a full
  // disk would: the header fits under it, the scene lines do not.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. Ignoring it turns
  // the oversized write into a plain write error.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 400;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString destination = dir_.filePath(QStringLiteral("out_scn.txt"));
  bool threw = false;
  try {
    ExportScenesText(video_, destination, context_, &frames_);
  } catch (const IoError&) {
    threw = true;
  }
  // The old limit and the old signal handler are restored before any check runs, so a failed
  // expectation cannot leave them in place for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(threw);
  EXPECT_FALSE(QFile::exists(destination));
}

TEST(TextExports, ExportDestinations) {
  // With true, the export goes beside the video and the folder is ignored. With false, it goes
  // into the folder, and a trailing slash on the folder is not doubled.
  EXPECT_EQ(SceneExportPath("/v/clip.avi", "_scn.txt", true, "/out"), "/v/clip_scn.txt");
  EXPECT_EQ(SceneExportPath("/v/clip.avi", "_scn.txt", false, "/out"), "/out/clip_scn.txt");
  EXPECT_EQ(SceneExportPath("/v/clip.avi", ".ods", false, "/out/"), "/out/clip.ods");
}

}  // namespace
}  // namespace tavrin

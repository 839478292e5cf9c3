/*
 * Drives the header report window on stock clips, on clips made by the generator at DvgenPath and
 * on hand-built RIFF files, checking the plain text shown, the title, the Save button and the
 * StatusText signal. ShowRiffReport fills the window and returns false only when a path cannot be
 * read. SaveAs and the Save button write the report, and ChooseSavePath stands in for the file
 * dialog. Modal questions are answered by queued calls that run once the box's own event loop is
 * up. The walk over a clip lets events run, and the last two tests use that to close the window or
 * start a second report partway through.
 */
#include "support/RiffBuilder.h"
#include "support/TestSupport.h"
#include "base/Markup.h"
#include "ui/ReportWindow.h"
#include "ui/TLinkEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace tavrin::test;

// Returns the report widget's content without formatting; every content check below searches this.
QString Shown(const ReportWindow& window) { return window.Text()->toPlainText(); }

// Answers the next message box with `button` once it is up.
void AnswerNextQuestion(QMessageBox::StandardButton button, bool* asked) {
  // Being queued, the lambda runs only when an event loop next processes events, which is inside
  // the exec loop of the message box that the caller's next call opens; with qApp as context, the
  // call is dropped only if the application object goes away.
  QMetaObject::invokeMethod(
      qApp,
      [button, asked] {
        // If no modal widget is up, or it is not a QMessageBox, asked stays false and nothing is
        // clicked, so the caller can tell whether a question was put at all.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        *asked = box != nullptr;
        if (box) box->button(button)->click();
      },
      Qt::QueuedConnection);
}

// A stock clip opens the window, titled with the full path, with Save enabled once there is a
// report.
TEST(ReportWindow, ShowsTheChunkTreeOfARealClip) {
  ReportWindow window;
  const QString path = ClipPath("type2_pal.avi");
  ASSERT_TRUE(window.ShowRiffReport(path));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Header of the file " + path);
  EXPECT_TRUE(window.SaveButton()->isEnabled());
  const QString text = Shown(window);
  // Each part is checked on its own and streamed into the failure message, so a missing piece is
  // named in the output.
  for (const char* part : {"RIFF  ", "AVI ", "(Video)", "(Audio)", "biCompression = dvsd", "movi", " End of Header "})
    EXPECT_TRUE(text.contains(part)) << part;

  // A type 1 clip, in the same window: the previous report is gone.
  const QString type1 = ClipPath("type1_pal.avi");
  ASSERT_TRUE(window.ShowRiffReport(type1));
  // A type 1 clip carries one interleaved stream, so this marker appears where the type 2 clip had
  // separate video and audio.
  EXPECT_TRUE(Shown(window).contains("(Interleaved)"));
  EXPECT_FALSE(Shown(window).contains("(Audio)"));
  // FileName follows the last file shown.
  EXPECT_EQ(window.FileName(), type1);
}

// Our own writer's type 2 files carry a DV info block after the bitmap
// header.
TEST(ReportWindow, ShowsTheDvInfoOfAGeneratedClip) {
  QTemporaryDir dir;
  const QString path = dir.filePath("gen.avi");
  // The generator runs as a separate process to write three type 2 frames; a nonzero exit fails
  // here and prints its stderr before any report is read.
  const ProcessResult made = RunProgram(DvgenPath(), {"--type", "2", "--frames", "3", path});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(path));
  const QString text = Shown(window);
  // QString::contains is case-sensitive by default, so the capital N in the closing marker must
  // match exactly.
  for (const char* part : {"(Video)", "Start of DVInfo", "DVVAuxSrc = ", "End of DVINfo", "(Audio)"})
    EXPECT_TRUE(text.contains(part)) << part;
}

TEST(ReportWindow, AMissingFileGivesAnEmptyReportThatCannotBeSaved) {
  QTemporaryDir dir;
  ReportWindow window;
  // A path that does not exist still returns true: the window shows an empty report, and with
  // nothing to save the Save button stays off. The next test's unreadable path returns false
  // instead.
  EXPECT_TRUE(window.ShowRiffReport(dir.filePath("missing.avi")));
  EXPECT_TRUE(Shown(window).isEmpty());
  EXPECT_FALSE(window.SaveButton()->isEnabled());
}

// A report that cannot be read says why instead of the window just closing.
TEST(ReportWindow, AFileThatCannotBeReadIsToldOnTheStatusBar) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("folder.avi");
  // A folder named like a clip exists on disk but cannot be read as a file, so it takes the
  // failure path rather than the missing-file path.
  ASSERT_TRUE(QDir().mkpath(folder));
  ReportWindow window;
  // A good report is shown first, so the failing call is seen to hide a window that was showing
  // and to disable a Save button that was enabled.
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type2_pal.avi")));
  // Made after the first report, the spy counts only messages from the failing call; exactly one
  // is expected, and it names the folder.
  QSignalSpy status(&window, &ReportWindow::StatusText);
  EXPECT_FALSE(window.ShowRiffReport(folder));
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(status.count(), 1);
  EXPECT_TRUE(status.first().first().toString().contains(folder));
  EXPECT_FALSE(window.SaveButton()->isEnabled());
}

// Texts from the file (INFO texts, FourCCs, the file's name) are shown as
// they are: none opens a tag or a clickable element.
TEST(ReportWindow, TextsFromTheFileNeverBecomeMarkup) {
  QTemporaryDir dir;
  // The file name holds angle brackets, so the title banner and the path line both carry tag-like
  // text.
  const QString path = dir.filePath("a<b>clip<br>.avi");
  // The INFO software text imitates a link element and a bold tag, followed by four zero bytes.
  const QByteArray info = QByteArray("<url http://example.org>click</url><B>") + QByteArray(4, '\0');
  // The stream handler and the bitmap compression code are tag-like too, so each kind of text
  // taken from the file is tried.
  WriteBytes(path, Riff("AVI ", {List("hdrl", {Chunk("strh", StreamHeader("vids", "<u>x", 1, 25)),
                                               Chunk("strf", BitmapInfo(720, 576, "<br>"))}),
                                 List("INFO", {Chunk("ISFT", info)})}));
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(path));
  const QString text = Shown(window);
  EXPECT_TRUE(text.contains("<url http://example.org>click</url><B>"));
  EXPECT_TRUE(text.contains("FourccHandler = <u>x"));
  EXPECT_TRUE(text.contains("biCompression = <br>"));
  EXPECT_TRUE(text.contains("Header of the file a<b>clip<br>.avi"));
  EXPECT_TRUE(text.contains(path));
  // The rich text itself is parsed with the project's markup parser; no elements means none of the
  // tag-like texts was read as markup.
  const tavrin::MarkupDocument document = tavrin::ParseMarkup(window.Text()->RichText(), {});
  EXPECT_TRUE(document.elements.isEmpty());
  // The head banner keeps its width: the name counts by what is shown.
  const QString head = "  Header of the file a<b>clip<br>.avi  ";
  // The banner centres the padded name in runs of stars within a 50-character budget: the head
  // here is 39 characters, so n = (50 - 39) / 2 = 5 stars on each side. Counting the name by its
  // shown characters keeps this width, whatever escaping the rich text needs.
  const int n = (50 - int(head.size())) / 2;
  // The head banner is the third line of the report, index 2.
  EXPECT_EQ(text.split('\n').at(2), QString(n, '*') + head + QString(n, '*'));
}

TEST(ReportWindow, SavesPlainTextUnderTheTxtExtension) {
  QTemporaryDir dir;
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type2_pal.avi")));
  // Unchecking the rich text box selects the plain text format for saving.
  window.RichTextBox()->setChecked(false);
  QString preset;
  // ChooseSavePath replaces the file dialog: it receives the offered name and returns the chosen
  // one; here the offer is recorded and a .log name is returned.
  window.ChooseSavePath = [&](const QString& offered) {
    preset = offered;
    return dir.filePath("report.log");
  };
  QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
  // The offered name comes from the clip's name with a .txt extension.
  EXPECT_TRUE(preset.endsWith("type2_pal.txt"));
  // The returned .log name is not written as is: the extension is forced to .txt, so report.txt is
  // written in the same folder.
  EXPECT_FALSE(QFile::exists(dir.filePath("report.log")));
  const QString saved = QString::fromUtf8(ReadBytes(dir.filePath("report.txt")));
  // The saved file is the plain-text form of the rich text, with each newline turned into CRLF and
  // one more CRLF at the end.
  EXPECT_EQ(saved, tavrin::MarkupToPlainText(window.Text()->RichText()).replace('\n', "\r\n") + "\r\n");
}

TEST(ReportWindow, SavedRtfOpensInLibreOffice) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  // The RTF check needs the soffice converter on the path; without it the test is skipped rather
  // than failed.
  if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
  QTemporaryDir dir;
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type1_pal.avi")));
  // Rich text is the box's default state, and saving in that mode writes RTF.
  ASSERT_TRUE(window.RichTextBox()->isChecked());
  // The chosen .txt name is rewritten to header.rtf to match the format.
  window.ChooseSavePath = [&](const QString&) { return dir.filePath("header.txt"); };
  QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
  const QString rtf = dir.filePath("header.rtf");
  ASSERT_TRUE(QFile::exists(rtf));
  EXPECT_TRUE(ReadBytes(rtf).startsWith("{\\rtf1"));
  const QDir out(dir.filePath("out"));
  const ProcessResult run =
      RunProgram(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                           "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out.path(), rtf});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QString text = QString::fromUtf8(ReadBytes(out.filePath("header.txt")));
  // Spaces converted to U+2006 become ordinary spaces before searching, so the padded phrases
  // match.
  text.replace(QChar(0x2006), u' ');
  for (const char* part : {"Start of Avi RIFF", "(Interleaved)", "DVAAuxSrc = ", "End of Header"})
    EXPECT_TRUE(text.contains(part)) << part;
}

// The dialog asked about the name typed; the file really written has
// another extension, and replacing it is asked for again.
TEST(ReportWindow, SaveAsksBeforeReplacingTheFileItReallyWrites) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("report.txt");
  WriteBytes(existing, "keep me");
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type2_pal.avi")));
  window.RichTextBox()->setChecked(false);

  bool asked = false;
  AnswerNextQuestion(QMessageBox::No, &asked);
  // In plain mode report.log is written as report.txt, which exists; answering No to the replace
  // question refuses the save, returns false and leaves the file untouched.
  EXPECT_FALSE(window.SaveAs(dir.filePath("report.log")));
  EXPECT_TRUE(asked);
  EXPECT_EQ(ReadBytes(existing), "keep me");

  asked = false;
  AnswerNextQuestion(QMessageBox::Yes, &asked);
  // Yes replaces report.txt with the report.
  EXPECT_TRUE(window.SaveAs(dir.filePath("report.log")));
  EXPECT_TRUE(asked);
  EXPECT_TRUE(ReadBytes(existing).contains("Start of Avi RIFF"));

  // The name chosen is the name written: the dialog's own check stands.
  EXPECT_TRUE(window.SaveAs(existing));
}

TEST(ReportWindow, ASaveThatFailsSaysWhy) {
  QTemporaryDir dir;
  ReportWindow window;
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type2_pal.avi")));
  QSignalSpy status(&window, &ReportWindow::StatusText);
  // The target's parent folders do not exist, so the write fails; rich mode keeps the .rtf name,
  // and one StatusText signal must name it.
  const QString target = dir.filePath("no/such/folder/report.rtf");
  EXPECT_FALSE(window.SaveAs(target));
  ASSERT_EQ(status.count(), 1);
  EXPECT_TRUE(status.first().first().toString().contains(target));
}

TEST(ReportWindow, ClosingTheWindowDuringAWalkCancelsIt) {
  ReportWindow window;
  // The window is shown and exposed first, so the queued key press reaches a visible window.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Escape presses Close, the window's cancel button.
  QMetaObject::invokeMethod(&window, [&window] { QTest::keyClick(&window, Qt::Key_Escape); }, Qt::QueuedConnection);
  // The walk over the OpenDML clip runs events, so the queued Escape arrives mid-walk: the window
  // closes and the walk stops early, yet the call returns true and the report keeps the cancel
  // note followed by the end banner.
  ASSERT_TRUE(window.ShowRiffReport(ClipPath("type2_pal_odml.avi")));
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Shown(window).contains("Canceled by user"));
  EXPECT_TRUE(Shown(window).contains(" End of Header "));
}

// A report asked for while one is being built (the walk lets events run)
// ends the first and takes its place, instead of running inside it.
TEST(ReportWindow, ASecondReportDuringAWalkReplacesTheFirst) {
  ReportWindow window;
  const QString first = ClipPath("type2_pal_odml.avi");
  const QString second = ClipPath("type1_ntsc.avi");
  bool nestedReturned = false;
  bool buildingWhenAsked = false;
  // The queued call fires while the first walk runs events; it records that a build is in progress
  // and starts a second report from inside it.
  QMetaObject::invokeMethod(
      &window,
      [&] {
        buildingWhenAsked = window.Building();
        window.ShowRiffReport(second);
        nestedReturned = true;
      },
      Qt::QueuedConnection);
  // The outer call still returns true although its report was replaced.
  ASSERT_TRUE(window.ShowRiffReport(first));
  EXPECT_TRUE(buildingWhenAsked);
  EXPECT_TRUE(nestedReturned);
  EXPECT_FALSE(window.Building());
  // Title, file name and text all belong to the second file, with no cancel note and a single end
  // banner, so the first walk left nothing behind.
  EXPECT_EQ(window.FileName(), second);
  EXPECT_EQ(window.windowTitle(), "Header of the file " + second);
  const QString text = Shown(window);
  EXPECT_TRUE(text.contains("(Interleaved)"));
  EXPECT_FALSE(text.contains("Canceled by user"));
  EXPECT_EQ(text.count(" End of Header "), 1);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace

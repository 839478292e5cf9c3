// What reaches the window from outside: dropped and pasted files, playlists,
// and the preferences kept beside the program. Bad input lists nothing that
// does not exist and never stops the window.
#include "ui/MainWindowFixture.h"

#include "support/TestSupport.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "ui/SendToEntry.h"
#include "app/TIntegerAction.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>

namespace tavrin::ui::test {
namespace {

using tavrin::test::CopyClip;

// Each listed record must name an existing regular file; an empty list passes.
void ExpectOnlyExistingFilesListed(TUIForm& w) {
  for (int i = 0; i < w.List().Count(); ++i)
    EXPECT_TRUE(QFileInfo(w.List().Record(i)->FullName).isFile()) << w.List().Record(i)->FullName.toStdString();
}

// The folder holds random bytes, an empty file, a short header, a link back to its top and one
// good clip; the drop also names a file that does not exist.
TEST_F(MainWindowTest, GarbageFilesAndALinkLoopListNothingBroken) {
  TUIForm& w = Make();
  const QString folder = Videos() + QStringLiteral("/tree");
  QDir().mkpath(folder + QStringLiteral("/sub"));
  QByteArray noise(300000, '\0');
  for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
  tavrin::test::WriteBytes(folder + QStringLiteral("/noise.avi"), noise);
  tavrin::test::WriteBytes(folder + QStringLiteral("/empty.avi"), {});
  tavrin::test::WriteBytes(folder + QStringLiteral("/sub/riff.avi"), QByteArray("RIFF\xff\xff\xff\x7f" "AVI LIST", 16));
  // A link back to the top: walking it naively never ends.
  ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/sub/loop")));
  const QString good = CopyClip(QStringLiteral("type2_pal.avi"), folder + QStringLiteral("/sub"));
  // Dropping the folder makes the window walk it, link included.
  Open({folder, Videos() + QStringLiteral("/missing.avi")});
  ExpectOnlyExistingFilesListed(w);
  QStringList names;
  for (int i = 0; i < w.List().Count(); ++i) names << w.List().Record(i)->FullName;
  EXPECT_TRUE(names.contains(good));
  // Exactly once: going round the link must not list the good clip a second time.
  EXPECT_EQ(names.count(good), 1);
  // View 0 is the list view, which needs at least one listed file.
  EXPECT_EQ(w.View(), 0);
}

TEST_F(MainWindowTest, AHundredThousandLinePlaylistListsItsOneRealFile) {
  TUIForm& w = Make();
  const QString good = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  QByteArray playlist = "# made by a test\r\n";
  playlist.reserve(100000 * 40);
  // 99,999 lines name files that were never made; the real clip comes last, after a comment line,
  // all with CRLF endings.
  for (int i = 0; i < 99999; ++i) playlist += Videos().toUtf8() + "/gone_" + QByteArray::number(i) + ".avi\r\n";
  playlist += good.toUtf8() + "\r\n";
  const QString path = Videos() + QStringLiteral("/big.txt");
  tavrin::test::WriteBytes(path, playlist);
  Open({path});
  // Only existing files are listed, so one line out of 100,000 gives one row.
  ASSERT_EQ(w.List().Count(), 1);
  EXPECT_EQ(w.List().Record(0)->FullName, good);
}

TEST_F(MainWindowTest, PastingWhatIsNoFileListListsNothing) {
  TUIForm& w = Make();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const auto paste = [&] {
    // Enabled by hand before each trigger so that the paste handler runs whatever the clipboard
    // holds.
    w.ficman().naPasteFiles->setEnabled(true);
    w.ficman().naPasteFiles->trigger();
    Settle();
  };
  // Text holding a file URL and a folder path is not taken as a file list.
  clipboard->setText(QStringLiteral("file:///nowhere/clip.avi\n") + Videos());
  paste();
  EXPECT_EQ(w.List().Count(), 0);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  clipboard->setImage(picture);
  paste();
  EXPECT_EQ(w.List().Count(), 0);
  // The clipboard takes ownership of the QMimeData it is given, so it is not deleted here.
  auto* mime = new QMimeData;
  // A remote URL and a missing local file: neither one lists.
  mime->setUrls({QUrl(QStringLiteral("https://example.org/clip.avi")),
                 QUrl::fromLocalFile(Videos() + QStringLiteral("/missing.avi"))});
  clipboard->setMimeData(mime);
  paste();
  EXPECT_EQ(w.List().Count(), 0);
  // A real file list does list.
  const QString good = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  auto* files = new QMimeData;
  files->setUrls({QUrl::fromLocalFile(good)});
  clipboard->setMimeData(files);
  paste();
  ASSERT_EQ(w.List().Count(), 1);
  EXPECT_EQ(w.List().Record(0)->FullName, good);
}

TEST_F(MainWindowTest, APortableRunKeepsItsPreferencesBesideTheProgram) {
  {
    TUIForm& w = Make();
    // Answers the close-time question with the ini mode, so the settings go beside the program
    // instead of into the config folder.
    w.ChoosePrefsMode = [](const QString&) { return std::optional<PrefsMode>(PrefsMode::Ini); };
    auto* volume = dynamic_cast<TIntegerAction*>(w.Action(QStringLiteral("iaVolume")));
    ASSERT_NE(volume, nullptr);
    // Set to a value that is checked again after reopening.
    volume->SetValue(3000);
    EXPECT_TRUE(w.close());
  }
  // Locations puts the program at bin/tavrin, so the ini file lands in bin.
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/bin/Tavrin.ini")));
  // The config folder may exist but must hold nothing.
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/config")) &&
               !QDir(dir.path() + QStringLiteral("/config")).isEmpty());
  // Make replaces the window, so the closed one is destroyed before the new one reads the ini
  // file.
  TUIForm& again = Make();
  EXPECT_EQ(again.gp().Mode(), PrefsMode::Ini);
  auto* volume = dynamic_cast<TIntegerAction*>(again.Action(QStringLiteral("iaVolume")));
  EXPECT_EQ(volume->Value(), 3000);
  // The stored view (0) waits for files: an empty list shows the welcome.
  EXPECT_EQ(again.View(), 1);
}

TEST_F(MainWindowTest, TheListExportsAsCsvByItsSwitchWordValue) {
  TUIForm& w = Make();
  const QString clip = CopyClip(QStringLiteral("type2_pal.avi"), Videos());
  Open({clip});
  const QString csv = dir.path() + QStringLiteral("/list.csv");
  // ApplyText gives the action its path the way a switch word's value would.
  w.Action(QStringLiteral("waExportCSV"))->ApplyText(csv);
  ASSERT_TRUE(QFile::exists(csv));
  EXPECT_TRUE(QString::fromUtf8(tavrin::test::ReadBytes(csv)).contains(QStringLiteral("type2_pal.avi")));
  EXPECT_TRUE(boxes.empty());
  // A second export to the same name asks; No keeps the first and numbers
  // the new one.
  answer = commands::Answer::No;
  w.Action(QStringLiteral("waExportCSV"))->ApplyText(csv);
  EXPECT_EQ(questions.size(), 1);
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/list_001.csv")));
}

TEST_F(MainWindowTest, SendToWritesAndRemovesTheDesktopEntry) {
  TUIForm& w = Make();
  auto* sendTo = dynamic_cast<TCheckAction*>(w.Action(QStringLiteral("caSendTo")));
  ASSERT_NE(sendTo, nullptr);
  const QString entry = dir.path() + QStringLiteral("/data/applications/tavrin-sendto.desktop");
  // The entry path follows XDG_DATA_HOME, which the fixture points into the test folder.
  EXPECT_EQ(SendToEntryPath(), entry);
  sendTo->SetChecked(true);
  ASSERT_TRUE(QFile::exists(entry));
  const QString text = QString::fromUtf8(tavrin::test::ReadBytes(entry));
  EXPECT_TRUE(text.contains(QStringLiteral("MimeType=video/x-msvideo;")));
  // The Exec line quotes the program path and passes the chosen files with %F.
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %F")));
  sendTo->SetChecked(false);
  EXPECT_FALSE(QFile::exists(entry));
  // A name with a space or a quote stays one argument.
  EXPECT_TRUE(SendToEntryText(QStringLiteral("/opt/my \"apps\"/tavrin"))
                  .contains(QStringLiteral("Exec=\"/opt/my \\\"apps\\\"/tavrin\" %F")));
}

}  // namespace
}  // namespace tavrin::ui::test

// The commands of the table on real files: which files each is offered
// for, where it writes, its questions, and the work of the file commands.
#include "CommandTestSupport.h"
#include "commands/CommandCatalogue.h"
#include "scenes/ReadScnFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrin::commands {
namespace {

using test::CommandFixture;

class CommandCatalogueTest : public ::testing::Test, public CommandFixture {
 protected:
  bool Enabled(const char* command, const TaviFichier& f) {
    bool visible = true;
    bool enabled = true;
    catalogue.Find(QLatin1String(command))->FileCondition(f, visible, enabled);
    return visible && enabled;
  }
  CommandCatalogue catalogue;
};

// Type 1 offers type 2 and not type 1; type 2 the reverse; a video that is
// not DV only the recompression; NTSC needs PAL and type 2 or "dvsd".
TEST_F(CommandCatalogueTest, ConditionsFollowTheFileType) {
  const TaviFichier* t1 = Add("t1.avi", {"--type", "1", "--frames", "5"});
  const TaviFichier* t2 = Add("t2.avi", {"--type", "2", "--frames", "5"});
  // The conditions read the record: a type 1 file whose FourCC is another.
  TaviFichier cdvc = *t1;
  cdvc.Codec = QStringLiteral("CDVC");
  const TaviFichier* t1cdvc = &cdvc;
  const TaviFichier* mjpeg = AddExisting(tavrin::test::ClipPath(QStringLiteral("mjpeg.avi")));
  const struct {
    const char* command;
    bool t1, t2, t1cdvc, mjpeg;
  } cases[] = {
      {"ConvertirDV1", false, true, false, false},   {"ConvertirDV2", true, false, true, false},
      {"RecompresserDV2", false, false, false, true}, {"ConvertirNTSC", true, true, false, false},
      {"ConvertirPal", false, false, false, false},  {"ExtraireAudio", true, true, false, true},
      {"CreerScnByDate", true, true, true, false},   {"Incruster", true, true, false, false},
      {"Convertir4x3", false, false, false, false},  {"Convertir16x9", true, true, true, false},
      {"AjouterDatecode", true, true, true, false},  {"DateFichier", true, true, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Enabled(c.command, *t1), c.t1) << c.command << " type 1";
    EXPECT_EQ(Enabled(c.command, *t2), c.t2) << c.command << " type 2";
    EXPECT_EQ(Enabled(c.command, *t1cdvc), c.t1cdvc) << c.command << " type 1 CDVC";
    EXPECT_EQ(Enabled(c.command, *mjpeg), c.mjpeg) << c.command << " mjpeg";
  }
}

// With the same-folder setting off, conversions write into the output
// folder; the scene file stays beside the video.
TEST_F(CommandCatalogueTest, ConversionsWriteIntoTheOutputFolder) {
  Add("clip.avi", {"--type", "1", "--frames", "8", "--jump", "4=2005-06-15 09:00:00"});
  QDir(dir.path()).mkdir("out");
  catalogue.Settings.SameFolder = false;
  catalogue.Settings.DossierSave = Path("out/");
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("ConvertirDV2")));
  EXPECT_TRUE(QFile::exists(Path("out/clip_type2.avi")));
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("CreerScnByDate")));
  EXPECT_TRUE(QFile::exists(Path("clip.scn")));
  EXPECT_FALSE(QFile::exists(Path("out/clip.scn")));
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  EXPECT_EQ(catalogue.OutputDestination(Path("clip.avi"), TimeShiftSuffix(-0.0625)), Path("out/clip_(-1h30mn).avi"));
}

TEST_F(CommandCatalogueTest, SuffixesAndAudioRates) {
  EXPECT_EQ(TimeShiftSuffix(0.0625), "_(+1h30mn).avi");
  EXPECT_EQ(TimeShiftSuffix(-2), "_(-2days).avi");
  EXPECT_EQ(TimeShiftSuffix(0), "_(+).avi");
  EXPECT_EQ(TimeShiftSuffix(1 + 1.0 / 86400), "_(+1days1 ).avi");
  EXPECT_EQ(AudioRateFromText("48000Hz 16bits stereo"), 48000);
  EXPECT_EQ(AudioRateFromText(" 32000Hz"), 3200) << "the first five characters only";
  EXPECT_EQ(AudioRateFromText("N/A"), std::nullopt);
}

// 1 s on 60 frames at 25 frames/s: 25, 25, 10; a length that is no whole
// number, or 0, writes nothing.
TEST_F(CommandCatalogueTest, FixedDurationScenes) {
  Add("clip.avi", {"--frames", "60"});
  for (const char* value : {"0", "abc", "-1"}) {
    SelectAll();
    ASSERT_TRUE(RunCommand(*catalogue.Find("CreerScnByIntervalle"), {QLatin1String(value)}));
    EXPECT_FALSE(QFile::exists(Path("clip.scn"))) << value;
  }
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("CreerScnByIntervalle"), {"1"}));
  SceneList scenes;
  ASSERT_TRUE(ReadScnFile(Path("clip.scn"), scenes, {}));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  for (const SceneItem& item : scenes) spans.emplace_back(item.Scene->FirstFrame, item.Scene->EndFrame);
  EXPECT_EQ(spans, (decltype(spans){{0, 25}, {25, 50}, {50, 60}}));
  EXPECT_TRUE(static_cast<TaviFichier*>(list.Record(0))->HasScn) << "the record was read again";
}

// Deleting asks with the file name, or without it when the question would
// be too long; the file goes to the trash, from where it can be restored;
// a file the trash refuses stays, and stays listed.
TEST_F(CommandCatalogueTest, DeleteToTheTrash) {
  const QString trash = Path("xdg");
  qputenv("XDG_DATA_HOME", trash.toUtf8());
  const QString longName = QString(170, u'x') + ".avi";
  Add("short.avi");
  Add(longName);
  SelectAll();
  host.answers = {Answer::Yes, Answer::Yes};
  ASSERT_TRUE(RunCommand(*catalogue.Find("SupprimerFichier")));
  EXPECT_EQ(host.questions.value(0),
            "Do you really want to delete the file short.avi ?\r\nIf yes, it will be sent to the Recycle bin.\r\n"
            "If you type \"Yes to All\" or \"No to All\" then no more confimation will be asked for.");
  EXPECT_TRUE(host.questions.value(1).startsWith(
      "Do you really want to delete this file?\r\nIf yes, it will be sent to the Recycle bin."));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(QFile::exists(trash + "/Trash/files/short.avi"));
  EXPECT_TRUE(QFile::exists(trash + "/Trash/info/short.avi.trashinfo"));
  ASSERT_TRUE(QFile::rename(trash + "/Trash/files/short.avi", Path("short.avi")));

  // A folder the user may not write to keeps its file.
  QDir(dir.path()).mkdir("locked");
  QFile::copy(Path("short.avi"), Path("locked/kept.avi"));
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  AddExisting(Path("locked/kept.avi"));
  SelectAll();
  catalogue.ConfirmationDone = true;  // no question once confirmed
  host.questions.clear();
  ASSERT_TRUE(RunCommand(*catalogue.Find("SupprimerFichier")));
  QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(host.questions.isEmpty());
  if (::geteuid() != 0) {
    EXPECT_TRUE(QFile::exists(Path("locked/kept.avi")));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(host.errors.size(), 1);
  }
  qunsetenv("XDG_DATA_HOME");
}

// The renames take the scene file and subtitles along; a failed rename is
// reported and the record keeps its path.
TEST_F(CommandCatalogueTest, RenamesMoveCompanionsAndReportFailures) {
  TaviFichier* clip = Add("clip_001.avi");
  QFile(Path("clip_001.scn")).open(QIODevice::WriteOnly);
  QFile(Path("clip_001.srt")).open(QIODevice::WriteOnly);
  catalogue.ConfirmationDone = true;
  catalogue.Settings.Naming.TemplateRenommer = QStringLiteral("ClipDV%N");
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("Renommer")));
  EXPECT_EQ(clip->FullName, Path("ClipDV001.avi"));
  for (const char* name : {"ClipDV001.avi", "ClipDV001.scn", "ClipDV001.srt"})
    EXPECT_TRUE(QFile::exists(Path(QLatin1String(name)))) << name;
  EXPECT_EQ(list.ItemText(0), "ClipDV001.avi");
  EXPECT_EQ(catalogue.RenameCounter, 2);

  // Shortening cuts the added part of the name again.
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("AjouterTimecode")));
  EXPECT_NE(clip->FullName, Path("ClipDV001.avi"));
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("PurgerNom")));
  EXPECT_EQ(clip->FullName, Path("ClipDV001.avi"));

  if (::geteuid() == 0) return;  // the owner of everything renames anywhere
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("AjouterDatecode")));
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(clip->FullName, Path("ClipDV001.avi"));
  EXPECT_EQ(host.errors.size(), 1);
  EXPECT_TRUE(QFile::exists(Path("ClipDV001.avi")));
}

// The display shift set by "Add a time difference" survives the records
// being read again by a later command.
TEST_F(CommandCatalogueTest, DisplayShiftSurvivesAReload) {
  Add("clip.avi");
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("DecalageHoraire"), {"0.0625"}));
  auto* record = static_cast<TaviFichier*>(list.Record(0));
  EXPECT_DOUBLE_EQ(record->DisplayShift, 0.0625);
  EXPECT_EQ(record->DisplayShiftText, "0 days 01h 30m 00s");
  SelectAll();
  ASSERT_TRUE(RunCommand(*catalogue.Find("CreerScnByIntervalle"), {"1"}));
  record = static_cast<TaviFichier*>(list.Record(0));
  EXPECT_TRUE(record->HasScn);
  EXPECT_DOUBLE_EQ(record->DisplayShift, 0.0625);
}

// A header edit with a value it cannot write reports it and leaves the
// file as it was.
TEST_F(CommandCatalogueTest, HeaderEditsRefuseValuesTheyCannotWrite) {
  const TaviFichier* clip = Add("clip.avi");
  const QByteArray before = tavrin::test::ReadBytes(clip->FullName);
  catalogue.ConfirmationDone = true;
  for (const auto& [command, value] : {std::pair{"FrequenceVideo", "0"}, {"FrequenceVideo", "abc"}, {"ModifierCodec", ""}}) {
    host.errors.clear();
    SelectAll();
    ASSERT_TRUE(RunCommand(*catalogue.Find(QLatin1String(command)), {QLatin1String(value)}));
    EXPECT_EQ(host.errors.size(), 1) << command << " " << value;
  }
  EXPECT_EQ(tavrin::test::ReadBytes(clip->FullName), before);
  SelectAll();
  host.answers = {Answer::Yes};
  catalogue.ConfirmationDone = false;
  ASSERT_TRUE(RunCommand(*catalogue.Find("ModifierCodec"), {"CDVC"}));
  EXPECT_EQ(host.questions.value(0), "Do you want to change the codec \"dvsd\" from clip.avi to \"CDVC\" ?");
  EXPECT_EQ(static_cast<TaviFichier*>(list.Record(0))->Codec, "CDVC");
}

// A file that vanishes while its question is asked is reported by the work
// that needed it, and the run goes on; nothing crashes, nothing is made up.
TEST_F(CommandCatalogueTest, AFileThatVanishesAfterItsQuestionIsReported) {
  qputenv("XDG_DATA_HOME", Path("xdg").toUtf8());
  const struct {
    const char* command;
    QStringList params;
  } cases[] = {{"SupprimerFichier", {}}, {"ModifierCodec", {"CDVC"}}, {"FrequenceVideo", {"25"}},
               {"AjouterDatecode", {}}, {"DateFichier", {}}};
  for (const auto& c : cases) {
    const TaviFichier* clip = Add(QStringLiteral("gone.avi"));
    list.SelectAll(false);
    list.SetSelected(list.IndexOf(clip), true);
    host.errors.clear();
    host.answers = {Answer::Yes};
    host.onAsk = [this] { QFile::remove(Path("gone.avi")); };
    ASSERT_TRUE(RunCommand(*catalogue.Find(QLatin1String(c.command)), c.params)) << c.command;
    EXPECT_EQ(host.errors.size(), 1) << c.command << ": " << host.errors.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(Path("gone.avi"))) << c.command << " made a file up";
    list.Clear();
  }
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tavrin::commands

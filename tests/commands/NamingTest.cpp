// The names the rename commands form and the rename work itself, on real
// files in a temporary folder: a shared DV clip (recorded 2025-06-14
// 10:20:30, timecode 01:02:03:04) copied under the names a case needs.
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "commands/FileNameTemplates.h"
#include "commands/Renaming.h"
#include "files/AviFichier.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace tavrin::commands {
namespace {

using tavrin::test::ClipPath;
using tavrin::test::ReadBytes;
using tavrin::test::WriteBytes;

// Each test gets its own temporary folder. Names lists the files in it, sorted by name, including
// system entries.
class NamingTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The DV clip under `name`: a record with a datecode and a timecode.
  QString Clip(const QString& name) const {
    const QString path = Path(name);
    // Parent folders are made first, so a name such as "sub/clip.avi" can be used.
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(ClipPath(QStringLiteral("type2_pal.avi")), path));
    return path;
  }
  // A small file whose bytes say which file it was.
  QString Touch(const QString& name, const QByteArray& bytes = "x") const {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).path());
    WriteBytes(path, bytes);
    return path;
  }
  QStringList Names() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::System, QDir::Name); }

  QTemporaryDir dir_;
  const FormatSettings classic_ = FormatSettings::Classic();
};

// --- Templates -----------------------------------------------------------

struct ExpandCase {
  const char* label;
  const char* templ;
  const char* pattern;
  std::int32_t counter;
  int digits;
  const char* expected;  // the file name in the clip's folder
};

TEST_F(NamingTest, ExpandTemplateFormsEachCodeInTheClipsFolder) {
  const QString path = Clip(QStringLiteral("sub/clip.avi"));
  const TaviFichier record(path);
  ASSERT_TRUE(record.IsDv);
  ASSERT_EQ(record.TimecodeText, QStringLiteral("01.02.03.04"));
  // The expected text for %I, built from the record's picture and aspect fields.
  const QByteArray image = (record.ImageText + record.AspectText).toUtf8();

  const ExpandCase cases[] = {
      {"codes ignore case", "%F %f", "", 1, 3, "clip clip.avi"},
      {"colon becomes dot", "%D", "hh:nn", 1, 3, "10.20.avi"},
      {"date pattern", "x_%D", "yyyy.mm.dd", 1, 3, "x_2025.06.14.avi"},
      {"timecode", "%F_%T", "", 1, 3, "clip_01.02.03.04.avi"},
      {"codec", "%c", "", 1, 3, "dvsd.avi"},
      {"counter, three digits", "ClipDV%N", "", 2, 3, "ClipDV002.avi"},
      {"counter wider than digits", "%N", "", 1234, 3, "1234.avi"},
      {"counter, no digits asked", "%N", "", 7, 0, "7.avi"},
      {"forbidden characters", "a<b>c\"d|e\\f/g:h?*", "", 1, 3, "a_b_c_d_e_f_g.h?*.avi"},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<QString> name =
        ExpandTemplate(QString::fromUtf8(c.templ), QString::fromUtf8(c.pattern), record, c.counter, c.digits, classic_);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, Path(QStringLiteral("sub/")) + QString::fromUtf8(c.expected));
  }
  // "%I" is the picture text with the aspect, made safe for a name.
  EXPECT_EQ(ExpandTemplate(QStringLiteral("%I"), {}, record, 1, 3, classic_),
            Path(QStringLiteral("sub/")) + SubstituteNameCharacters(QString::fromUtf8(image)) + ".avi");
}

TEST_F(NamingTest, ExpandTemplateReadsLaterCodesInAValueAndTheDisplayShift) {
  // A name holding "%d" receives the date, since "%F" is replaced first.
  TaviFichier named(Clip(QStringLiteral("take%d.avi")));
  // The file name "take%d" comes in through %F, and its "%d" then takes the year from the pattern.
  EXPECT_EQ(ExpandTemplate(QStringLiteral("%F"), QStringLiteral("yyyy"), named, 1, 3, classic_),
            Path(QStringLiteral("take2025.avi")));

  TaviFichier shifted(Clip(QStringLiteral("clip.avi")));
  shifted.DisplayShift = 1.5 / 24;  // 1 h 30 min
  EXPECT_EQ(ExpandTemplate(QStringLiteral("%D"), QStringLiteral("hh:nn"), shifted, 1, 3, classic_),
            Path(QStringLiteral("11.50.avi")));
}

// The unclosed quote makes the date pattern fail. Only a template that uses %D is refused, and the
// preview fails in the same way.
TEST_F(NamingTest, AnUnformattableDatePatternFailsOnlyWhereTheDateIsUsed) {
  const TaviFichier record(Clip(QStringLiteral("clip.avi")));
  const QString badPattern = QStringLiteral("yyyy 'open");
  EXPECT_FALSE(ExpandTemplate(QStringLiteral("%F_%D"), badPattern, record, 1, 3, classic_));
  EXPECT_EQ(ExpandTemplate(QStringLiteral("%F_%N"), badPattern, record, 1, 3, classic_),
            Path(QStringLiteral("clip_001.avi")));
  EXPECT_FALSE(PreviewTemplate(QStringLiteral("%D"), badPattern, 3, 45000.5, classic_));
}

TEST(CounterTextTest, HoldsTheDigitsToWhatANameCanCarry) {
  // A negative counter keeps its sign in front of the padding, negative digits mean no padding,
  // and a huge digit count stops at 255 characters.
  EXPECT_EQ(CounterText(1, 3), QStringLiteral("001"));
  EXPECT_EQ(CounterText(-5, 3), QStringLiteral("-005"));
  EXPECT_EQ(CounterText(42, -4), QStringLiteral("42"));
  EXPECT_EQ(CounterText(5, std::numeric_limits<int>::max()).size(), 255);
}

// --- Destinations of the rename commands ---------------------------------

TEST_F(NamingTest, AddDatecodeNumbersANameThatIsTaken) {
  const TaviFichier record(Clip(QStringLiteral("clip.avi")));
  NamingSettings naming;
  naming.FormatAjouterDatecode = QStringLiteral("dd.mm.yyyy");
  const QString dated = Path(QStringLiteral("clip_14.06.2025.avi"));

  EXPECT_EQ(AddDatecodeDestination(record, naming, 1, classic_), dated);
  Touch(QStringLiteral("clip_14.06.2025.avi"));
  // A taken name gets "_1", then "_2" before the extension, with no zero padding, unlike
  // FreeName's "_001".
  EXPECT_EQ(AddDatecodeDestination(record, naming, 1, classic_), Path(QStringLiteral("clip_14.06.2025_1.avi")));
  Touch(QStringLiteral("clip_14.06.2025_1.avi"));
  EXPECT_EQ(AddDatecodeDestination(record, naming, 1, classic_), Path(QStringLiteral("clip_14.06.2025_2.avi")));

  naming.DatecodeAvant = true;
  // DatecodeAvant puts the date before the file name instead of after it.
  EXPECT_EQ(AddDatecodeDestination(record, naming, 1, classic_), Path(QStringLiteral("14.06.2025_clip.avi")));
}

TEST_F(NamingTest, AddTimecodeAndRenameDestinations) {
  const TaviFichier record(Clip(QStringLiteral("clip.avi")));
  NamingSettings naming;
  EXPECT_EQ(AddTimecodeDestination(record, naming, 1, classic_), Path(QStringLiteral("clip_01.02.03.04.avi")));
  naming.TimecodeAvant = true;
  Touch(QStringLiteral("01.02.03.04_clip.avi"));
  // TimecodeAvant puts the timecode first, and a taken name is numbered in the same way as the
  // datecode's.
  EXPECT_EQ(AddTimecodeDestination(record, naming, 1, classic_), Path(QStringLiteral("01.02.03.04_clip_1.avi")));

  // "Rename" keeps a taken name: the rename work moves that file aside.
  naming.TemplateRenommer = QStringLiteral("%F");
  // With the template "%F", the destination is the clip's own full path, even though that name
  // exists.
  EXPECT_EQ(RenameDestination(record, naming, 1, classic_), record.FullName);
}

// The caller owns the counter: it goes up once per file and is reset to 1 for each new Rename
// command.
TEST_F(NamingTest, RenameNumbersEachFileAndRestartsWithTheCounter) {
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) Touch(QString::fromLatin1(name), name);
  NamingSettings naming;
  naming.TemplateRenommer = QStringLiteral("ClipDV%N");

  std::int32_t counter = 1;
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
    const TaviFichier record(Path(QString::fromLatin1(name)));
    const std::optional<QString> destination = RenameDestination(record, naming, counter, classic_);
    ASSERT_TRUE(destination);
    ASSERT_TRUE(RenameVideo(record.FullName, *destination).Ok());
    ++counter;
  }
  EXPECT_EQ(Names(), (QStringList{"ClipDV001.avi", "ClipDV002.avi", "ClipDV003.avi"}));
  // The destination depends only on the counter, so c.avi, the third file renamed, became
  // ClipDV003.
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("ClipDV003.avi"))), QByteArray("c.avi"));

  // The next "Rename" starts again at 1.
  counter = 1;
  naming.TemplateRenommer = QStringLiteral("Take%N");
  const TaviFichier first(Path(QStringLiteral("ClipDV003.avi")));
  EXPECT_EQ(RenameDestination(first, naming, counter, classic_), Path(QStringLiteral("Take001.avi")));
}

// --- Shortening ----------------------------------------------------------

TEST(RemovablePartTest, SuffixesDatesAndNumbersGoWordsStay) {
  const struct {
    const char* part;
    bool removable;
  } cases[] = {
      {"type2", true}, {"TYPE1", true},   {" pal ", true},     {"16x9", true},       {"4x3", true},
      {"pm", true},    {"DVType2", true}, {"(+1h30mn)", true}, {"2005.06.12", true}, {"02.32.10", true},
      {"12", true},    {"12h", true},     {"", true},          {"scene", false},     {"clip", false},
      {"1a2", false},  {"(open", false},  {"inside", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRemovablePart(QString::fromUtf8(c.part)), c.removable) << c.part;
  }
}

// Removable parts are dropped from the end of the name, split at "_", while the extension and its
// case are kept. When nothing can be cut, the command is disabled and ShortenName returns the path
// unchanged.
TEST_F(NamingTest, ShortenNameCutsTheFileNameOnly) {
  const struct {
    const char* file;
    const char* shortened;  // null: nothing to cut, the command is offered disabled
  } cases[] = {
      {"holiday_2005.06.12_02.32.10_pm_type2.avi", "holiday.avi"},
      {"holiday_(+1h30mn)_16x9.avi", "holiday.avi"},
      {"my_clip_12.avi", "my_clip.avi"},
      {"party_ PAL _4x3.avi", "party.avi"},
      {"holiday_scene.avi", nullptr},
      {"plain.avi", nullptr},
      // The folder is no part of the name: "v_12/34.avi" does not move up.
      {"v_12/34.avi", nullptr},
      {"v_12/a_34.avi", "v_12/a.avi"},
      // A name is never cut to nothing.
      {"_2005.avi", nullptr},
      {"x_12.AVI", "x.AVI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = Touch(QString::fromUtf8(c.file));
    EXPECT_EQ(CanShortenName(path), c.shortened != nullptr);
    EXPECT_EQ(ShortenName(path), c.shortened ? Path(QString::fromUtf8(c.shortened)) : path);
    QFile::remove(path);
  }
}

TEST_F(NamingTest, ShortenNameNumbersATakenNameButNeverPassesItsOwn) {
  const QString longName = Touch(QStringLiteral("holiday_2005_type2.avi"));
  Touch(QStringLiteral("holiday.avi"));
  // A shortened name that is taken is numbered "_1", then "_2".
  EXPECT_EQ(ShortenName(longName), Path(QStringLiteral("holiday_1.avi")));
  Touch(QStringLiteral("holiday_1.avi"));
  EXPECT_EQ(ShortenName(longName), Path(QStringLiteral("holiday_2.avi")));
  // holiday_1 shortens to holiday, which is taken; its own name is next.
  EXPECT_EQ(ShortenName(Path(QStringLiteral("holiday_1.avi"))), Path(QStringLiteral("holiday_1.avi")));
}

// --- The rename work ------------------------------------------------------

TEST_F(NamingTest, RenameOntoATakenNameMovesTheOtherFileAsideWithItsCompanions) {
  Touch(QStringLiteral("clip.avi"), "old video");
  Touch(QStringLiteral("clip.scn"), "old scenes");
  Touch(QStringLiteral("clip.srt"), "old subtitles");
  Touch(QStringLiteral("take.avi"), "new video");
  Touch(QStringLiteral("take.scn"), "new scenes");

  const RenameResult result = RenameVideo(Path(QStringLiteral("take.avi")), Path(QStringLiteral("clip.avi")));
  EXPECT_TRUE(result.Ok()) << result.Failures.join(u'\n').toStdString();
  EXPECT_TRUE(result.VideoMoved);
  EXPECT_EQ(Names(), (QStringList{"clip.avi", "clip.scn", "clip_001.avi", "clip_001.scn", "clip_001.srt"}));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("clip.avi"))), QByteArray("new video"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("clip.scn"))), QByteArray("new scenes"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("clip_001.avi"))), QByteArray("old video"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("clip_001.scn"))), QByteArray("old scenes"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("clip_001.srt"))), QByteArray("old subtitles"));
}

TEST_F(NamingTest, RenameOntoItsOwnNameDoesNothing) {
  const QString path = Touch(QStringLiteral("clip.avi"), "video");
  const RenameResult result = RenameVideo(path, path);
  // Renaming a file onto its own path succeeds but reports no move.
  EXPECT_TRUE(result.Ok());
  EXPECT_FALSE(result.VideoMoved);
  EXPECT_EQ(Names(), QStringList{"clip.avi"});
}

// A numbered name is free only when neither its video nor its .scn or .srt exists. Here clip_002
// is skipped for its .scn and clip_003 for its .srt, which leaves clip_004.
TEST_F(NamingTest, FreeNameSkipsNamesWhoseVideoOrCompanionIsTaken) {
  const QString clip = Path(QStringLiteral("clip.avi"));
  EXPECT_EQ(FreeName(clip), clip);
  Touch(QStringLiteral("clip.avi"));
  EXPECT_EQ(FreeName(clip), Path(QStringLiteral("clip_001.avi")));
  Touch(QStringLiteral("clip_001.avi"));
  EXPECT_EQ(FreeName(clip), Path(QStringLiteral("clip_002.avi")));
  // A stray scene file would otherwise be taken for the moved video's.
  Touch(QStringLiteral("clip_002.scn"));
  Touch(QStringLiteral("clip_003.srt"));
  EXPECT_EQ(FreeName(clip), Path(QStringLiteral("clip_004.avi")));
}

TEST_F(NamingTest, NoRenameReplacesAFileAndEachRefusalIsReported) {
  // The video's new name is taken: nothing moves, and the reason is given.
  Touch(QStringLiteral("a.avi"), "a");
  Touch(QStringLiteral("a.scn"), "a scenes");
  Touch(QStringLiteral("b.avi"), "b");
  RenameResult result = RenameWithCompanions(Path(QStringLiteral("a.avi")), Path(QStringLiteral("b.avi")));
  EXPECT_FALSE(result.VideoMoved);
  // The single failure names both paths and the system's error text.
  ASSERT_EQ(result.Failures.size(), 1);
  EXPECT_TRUE(result.Failures[0].contains(Path(QStringLiteral("a.avi"))));
  EXPECT_TRUE(result.Failures[0].contains(Path(QStringLiteral("b.avi"))));
  EXPECT_TRUE(result.Failures[0].contains(QStringLiteral("File exists")));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("a.avi"))), QByteArray("a"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("b.avi"))), QByteArray("b"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("a.scn"))), QByteArray("a scenes"));

  // A stray scene file of the new name stays; the video moves, and the
  // scene file that could not follow is reported.
  Touch(QStringLiteral("c.scn"), "stray");
  result = RenameWithCompanions(Path(QStringLiteral("a.avi")), Path(QStringLiteral("c.avi")));
  EXPECT_TRUE(result.VideoMoved);
  ASSERT_EQ(result.Failures.size(), 1);
  EXPECT_TRUE(result.Failures[0].contains(Path(QStringLiteral("a.scn"))));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("c.scn"))), QByteArray("stray"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("a.scn"))), QByteArray("a scenes"));

  // A dangling link is a name taken as much as a file.
  ASSERT_EQ(::symlink("nowhere", Path(QStringLiteral("d.avi")).toLocal8Bit().constData()), 0);
  EXPECT_EQ(RenameNoReplace(Path(QStringLiteral("c.avi")), Path(QStringLiteral("d.avi"))),
            QStringLiteral("File exists"));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("c.avi"))), QByteArray("a"));

  // A file that is not there.
  result = RenameWithCompanions(Path(QStringLiteral("gone.avi")), Path(QStringLiteral("e.avi")));
  EXPECT_FALSE(result.VideoMoved);
  ASSERT_EQ(result.Failures.size(), 1);
  EXPECT_TRUE(result.Failures[0].contains(QStringLiteral("No such file or directory")));
  // ... and the file holding its new name is not moved aside for it.
  result = RenameVideo(Path(QStringLiteral("gone.avi")), Path(QStringLiteral("b.avi")));
  // RenameVideo fails on the missing source before it moves b.avi aside, so no b_001.avi appears.
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("b.avi"))), QByteArray("b"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("b_001.avi"))));
}

TEST_F(NamingTest, AFileThatCannotBeMovedAsideKeepsTheRenamedFileWhereItIs) {
  // A taken name of the longest length a file system allows has no numbered
  // name to move to ("_001" makes it too long), so the rename must stop.
  const QString longest = QString(251, u'v') + QStringLiteral(".avi");
  Touch(longest, "old");
  const QString take = Touch(QStringLiteral("take.avi"), "new");
  const RenameResult result = RenameVideo(take, Path(longest));
  EXPECT_FALSE(result.VideoMoved);
  ASSERT_EQ(result.Failures.size(), 1);
  EXPECT_TRUE(result.Failures[0].contains(QStringLiteral("File name too long"))) << result.Failures[0].toStdString();
  EXPECT_EQ(ReadBytes(take), QByteArray("new"));
  EXPECT_EQ(ReadBytes(Path(longest)), QByteArray("old"));
}

// --- Previews -------------------------------------------------------------

TEST(NamingPreviewTest, PreviewsUseSampleValuesWithoutFolderOrExtension) {
  const FormatSettings classic = FormatSettings::Classic();
  const TDateTime now = *EncodeDateTime(2026, 3, 4, 15, 6, 7);

  // RecommendedNaming fills the templates that the previews below read, and it leaves the datecode
  // after the name.
  NamingSettings naming = RecommendedNaming(NamingSettings{});
  EXPECT_FALSE(naming.DatecodeAvant);
  NamingPreviews p = PreviewNaming(naming, now, classic);
  EXPECT_EQ(p.Rename, QStringLiteral("myvideo 20260304 15.06.07"));
  // The datecode preview uses a 12-hour clock: 15:06:07 reads "03.06.07_pm". The display preview
  // is day first.
  EXPECT_EQ(p.AddDatecode, QStringLiteral("Video_2026.03.04_03.06.07_pm"));
  EXPECT_EQ(p.AddTimecode, QStringLiteral("Video_0.54.32.10"));
  EXPECT_EQ(p.Display, QStringLiteral("04/03/2026 15:06:07"));

  naming.TemplateRenommer = QStringLiteral("%F_%N");
  naming.DatecodeAvant = true;
  naming.TimecodeAvant = true;
  p = PreviewNaming(naming, now, classic);
  // Previews use sample values for the file name and counter: "Video" and 001.
  EXPECT_EQ(p.Rename, QStringLiteral("Video_001"));
  EXPECT_EQ(p.AddDatecode, QStringLiteral("2026.03.04_03.06.07_pm_Video"));
  EXPECT_EQ(p.AddTimecode, QStringLiteral("0.54.32.10_Video"));

  // The codec, picture, audio and duration codes also use fixed sample values.
  EXPECT_EQ(PreviewTemplate(QStringLiteral("%c %i %a %u"), {}, 3, now, classic),
            QStringLiteral("dvsd 640x480 48000Hz 16bits stereo 30s 12fr"));
}

}  // namespace
}  // namespace tavrin::commands

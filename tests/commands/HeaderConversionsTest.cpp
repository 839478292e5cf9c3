// The header rewriting commands and the type 2 repair, run by the engine on
// real clips; ffmpeg, ffprobe and mediainfo judge what was written.
#include "CommandTestSupport.h"
#include "base/DateTime.h"
#include "commands/CommandCatalogue.h"
#include "commands/HeaderConversions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tavrin::commands {
namespace {

using test::CommandFixture;
using tavrin::test::ProcessResult;
using tavrin::test::RunProgram;

// ffmpeg's md5 of a stream decoded: "v:0" the pictures, "a:0" the sound as
// 16-bit PCM.
QByteArray DecodedMd5(const QString& path, const char* stream) {
  // "-f md5 -" prints one md5 line for the mapped stream on standard output. Sound is decoded to
  // 16-bit PCM first, so the hash compares samples and not coded bytes.
  const ProcessResult r = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", QStringLiteral("0:%1").arg(stream),
                                                "-c:a", "pcm_s16le", "-f", "md5", "-"});
  EXPECT_EQ(r.exitCode, 0) << path.toStdString() << ": " << r.err.toStdString();
  return r.out.trimmed();
}

QString Probe(const QString& path, const QStringList& what) {
  // "default=nw=1:nk=1" prints each value alone on a line, with no section wrappers or key names,
  // so several entries come back joined by newlines.
  const ProcessResult r = RunProgram("ffprobe", QStringList{"-v", "error"} + what + QStringList{"-of", "default=nw=1:nk=1", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(r.out.trimmed());
}

QString DisplayAspect(const QString& path) {
  // A ratio text such as "4:3" or "16:9" for the first video stream.
  return Probe(path, {"-select_streams", "v:0", "-show_entries", "stream=display_aspect_ratio"});
}

// mediainfo's recorded date of the first frame (it puts a two-digit year in
// the 1900s, both files alike).
QDateTime RecordedDate(const QString& path) {
  const ProcessResult r = RunProgram("mediainfo", {"--Inform=General;%Recorded_Date%", path});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Only the first 19 characters are parsed, the "yyyy-MM-dd hh:mm:ss" part, and anything after
  // the seconds is dropped. A text that does not parse gives an invalid QDateTime.
  return QDateTime::fromString(QString::fromLatin1(r.out.trimmed().left(19)), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The first stream header of a type 2 file rewritten to declare its DV
// video as interleaved, as some muxers did.
void DeclareVideoInterleaved(QByteArray& avi) {
  // The 4-byte size follows the "strh" id, so the stream type fourcc sits 8 bytes after it. The
  // assertion checks that it reads "vids" before it is overwritten in place, which keeps the
  // file's length.
  const qsizetype strh = avi.indexOf("strh");
  ASSERT_EQ(avi.mid(strh + 8, 4), "vids");
  avi.replace(strh + 8, 4, "iavs");
}

class HeaderConversionsTest : public ::testing::Test, public CommandFixture {
 protected:
  // Runs `command` on `file` alone.
  void Run(TaviFichier* file, const char* command, const QStringList& params = {}) {
    // Deselects every record first, so the command runs on this one alone whatever earlier runs
    // left selected.
    list.SelectAll(false);
    for (int i = 0; i < list.Count(); ++i)
      if (list.Record(i) == file) list.SetSelected(i, true);
    // The result of Find is dereferenced without a check, so the command name must be one the
    // catalogue holds.
    ASSERT_TRUE(RunCommand(*catalogue.Find(QLatin1String(command)), params));
  }
  // Every sound stream of `a`, in order.
  void ExpectSameSound(const QString& a, const QString& b) {
    const qsizetype streams = Probe(a, {"-select_streams", "a", "-show_entries", "stream=index"}).split('\n').size();
    for (qsizetype n = 0; n < streams; ++n) {
      // Sound streams are addressed by their order among the sound streams, "a:0", "a:1" and so
      // on, in both files.
      const QByteArray stream = "a:" + QByteArray::number(n);
      EXPECT_EQ(DecodedMd5(a, stream.constData()), DecodedMd5(b, stream.constData())) << "sound " << n;
    }
  }
  void ExpectSamePictures(const QString& a, const QString& b) { EXPECT_EQ(DecodedMd5(a, "v:0"), DecodedMd5(b, "v:0")); }
  CommandCatalogue catalogue;
};

// Both layouts, both systems, each sound rate: only the datecodes move, by
// the parameter, into the file the suffix names.
TEST_F(HeaderConversionsTest, TimeShiftMovesTheDatecodesAndNothingElse) {
  // The "--start" clip begins 30 minutes before a new year, so the forward shift crosses it:
  // 2004-12-31 23:30:00 plus 1h30 gives 2005-01-01 01:00:00.
  const struct {
    const char* clip;
    QStringList options;
  } clips[] = {{"t1pal.avi", {"--type", "1", "--frames", "12"}},
               {"t2ntsc44.avi", {"--system", "ntsc", "--audio", "44k", "--frames", "12"}},
               {"t2pal32.avi", {"--audio", "32k", "--frames", "12", "--start", "2004-12-31 23:30:00"}},
               {"t2two.avi", {"--audio", "32k12", "--frames", "12"}}};
  // The parameter is a fraction of a day: 0.0625 × 86400 = 5400 seconds, matching the suffix and
  // the expected difference.
  const struct {
    const char* param;
    const char* suffix;
    int seconds;
  } shifts[] = {{"0.0625", "_(+1h30mn).avi", 5400}, {"-0.0625", "_(-1h30mn).avi", -5400}};
  for (const auto& clip : clips) {
    TaviFichier* file = Add(QLatin1String(clip.clip), clip.options);
    for (const auto& shift : shifts) {
      SCOPED_TRACE(std::string(clip.clip) + " " + shift.param);
      // Each run writes a new file and leaves the source unshifted, so both shifts are measured
      // from the same source.
      Run(file, "DecalerHoraire", {QLatin1String(shift.param)});
      // The output is named from the source's base name plus the suffix: "t1pal.avi" shifted
      // forward gives "t1pal_(+1h30mn).avi".
      const QString out = Path(QFileInfo(file->Name).completeBaseName() + QLatin1String(shift.suffix));
      ASSERT_TRUE(QFile::exists(out)) << host.errors.join('\n').toStdString();
      EXPECT_EQ(RecordedDate(file->FullName).secsTo(RecordedDate(out)), shift.seconds);
      ExpectSamePictures(file->FullName, out);
      ExpectSameSound(file->FullName, out);
      // The stream kinds and sound rates, in order, must match, so no stream was dropped, added or
      // resampled.
      EXPECT_EQ(Probe(out, {"-show_entries", "stream=codec_type,sample_rate"}),
                Probe(file->FullName, {"-show_entries", "stream=codec_type,sample_rate"}));
    }
  }
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

// 4:3 to 16:9 and back, on the written copy, as ffprobe shows the picture.
TEST_F(HeaderConversionsTest, AspectMarksRoundTrip) {
  for (const char* type : {"1", "2"}) {
    SCOPED_TRACE(std::string("type ") + type);
    const QString name = QStringLiteral("t%1.avi").arg(QLatin1String(type));
    TaviFichier* narrow = Add(name, {"--type", type, "--frames", "8"});
    ASSERT_EQ(DisplayAspect(narrow->FullName), "4:3");
    Run(narrow, "Convertir16x9");
    const QString wide = Path(QStringLiteral("t%1_16x9.avi").arg(QLatin1String(type)));
    EXPECT_EQ(DisplayAspect(wide), "16:9");
    // The copy is loaded as a record of its own. Its Wide flag shows the header reads back as 16:9
    // before it is converted back.
    TaviFichier* wideFile = AddExisting(wide);
    EXPECT_TRUE(wideFile->Wide);
    Run(wideFile, "Convertir4x3");
    // Suffixes build up: "t1_16x9.avi" converted to 4:3 gives "t1_16x9_4x3.avi".
    const QString back = Path(QStringLiteral("t%1_16x9_4x3.avi").arg(QLatin1String(type)));
    EXPECT_EQ(DisplayAspect(back), "4:3");
    ExpectSamePictures(narrow->FullName, back);
    ExpectSameSound(narrow->FullName, back);
    EXPECT_EQ(RecordedDate(back), RecordedDate(narrow->FullName));
  }
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

// The first frame carries the start, the INFO list says who wrote it and
// when.
TEST_F(HeaderConversionsTest, OverwriteWritesTheStartAndNotesItInTheFile) {
  TaviFichier* file = Add("c.avi", {"--type", "1", "--frames", "10"});
  const TDateTime start = *EncodeDateTime(1998, 7, 14, 12, 0, 0);
  // The note's time is parsed below as "yyyy-MM-dd h:mm:ss", which is what these format settings,
  // with "-" as the date separator, are expected to produce.
  catalogue.Settings.Format.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  catalogue.Settings.Format.DateSeparator = QStringLiteral("-");
  catalogue.Settings.Format.LongTimeFormat = QStringLiteral("h:nn:ss");
  catalogue.Settings.Format.TimeSeparator = QStringLiteral(":");
  // The bounds get one second of slack on each side, because the note carries whole seconds.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  // The start goes in as its TDateTime number in text, with 17 significant digits so the double
  // reads back exactly.
  Run(file, "IntroduireDatecode", {QString::number(start, 'g', 17)});
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  const QString out = Path("c_datecode.avi");
  ASSERT_TRUE(QFile::exists(out)) << host.errors.join('\n').toStdString();
  EXPECT_EQ(RecordedDate(out), QDateTime(QDate(1998, 7, 14), QTime(12, 0, 0)));
  ExpectSamePictures(file->FullName, out);
  ExpectSameSound(file->FullName, out);
  const QString note = Probe(out, {"-show_entries", "format_tags=IBRK"});
  const QString prefix = QStringLiteral("Datecode overwritten with Tavrin by Brisko at ");
  ASSERT_TRUE(note.startsWith(prefix)) << note.toStdString();
  const QDateTime at = QDateTime::fromString(note.mid(prefix.size()), QStringLiteral("yyyy-MM-dd h:mm:ss"));
  ASSERT_TRUE(at.isValid()) << note.toStdString();
  EXPECT_TRUE(at >= before.addSecs(-60) && at <= after) << note.toStdString();
}

// A start that is not a date, or one a DV datecode cannot hold, is said
// with the value and builds nothing.
TEST_F(HeaderConversionsTest, AnUnusableStartIsReportedAndWritesNothing) {
  TaviFichier* file = Add("c.avi", {"--frames", "4"});
  const struct {
    QStringList params;
    QString reason;
  } cases[] = {
      {{"noon"}, "'noon' is not a date and time"},
      {{}, "no date and time was given"},
      {{QString::number(*EncodeDateTime(2100, 1, 1, 0, 0, 0), 'g', 17)},
       "2100-01-01 00:00:00 cannot be written as a DV datecode, which holds the years 1990 to 2089"},
      {{"1e9"}, "'1e9' cannot be written as a DV datecode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason.toStdString());
    host.errors.clear();
    // Each bad start must give exactly one error: the command's heading with the full path, a
    // newline, then the reason that names the value.
    Run(file, "IntroduireDatecode", c.params);
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith("Error while overwriting a datecode in " + file->FullName + "\n" + c.reason))
        << host.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(Path("c_datecode.avi")));
  }
  // 1990-01-01 00:00:00 is the earliest moment the reason says a datecode holds, so it must parse
  // to a TDateTime and not to a reason.
  const auto valid = OverwriteStartOf({QString::number(*EncodeDateTime(1990, 1, 1, 0, 0, 0), 'g', 17)});
  EXPECT_TRUE(std::holds_alternative<TDateTime>(valid));
}

// A copy cut short: every command names the full path in its own error
// text, leaves the source as it was and writes nothing.
TEST_F(HeaderConversionsTest, ASourceCutShortIsRefusedByEveryCommand) {
  // Each command is offered for its own kind of file.
  const auto cutCopy = [this](const char* name, const QStringList& options, bool iavs) {
    // Generates a whole clip, rewrites its video stream type when asked, and keeps only the first
    // half of its bytes. The header then promises more data than the file holds.
    const QString whole = media::test::GenerateClip(dir.path(), QStringLiteral("whole_%1").arg(name), options);
    QByteArray bytes = tavrin::test::ReadBytes(whole);
    if (iavs) DeclareVideoInterleaved(bytes);
    const QString cut = Path(QLatin1String(name));
    tavrin::test::WriteBytes(cut, bytes.left(bytes.size() / 2));
    return AddExisting(cut);
  };
  // Each command gets a source it is offered for: the 4:3 cut for most, the wide one for
  // Convertir4x3, and the "iavs" one for CorrigerType2.
  TaviFichier* narrow = cutCopy("cut.avi", {"--frames", "20"}, false);
  TaviFichier* wide = cutCopy("cutwide.avi", {"--frames", "20", "--wide"}, false);
  TaviFichier* iavs = cutCopy("cutiavs.avi", {"--frames", "20"}, true);
  const QString start = QString::number(*EncodeDateTime(2001, 1, 1, 0, 0, 0), 'g', 17);
  const struct {
    const char* command;
    TaviFichier* file;
    QStringList params;
    QString error;
    const char* output;
  } cases[] = {
      {"DecalerHoraire", narrow, {"0.0625"}, "An eror occured while setting a time difference in %1",
       "cut_(+1h30mn).avi"},
      {"Convertir16x9", narrow, {}, "An error occured while converting %1 to 16x9", "cut_16x9.avi"},
      {"Convertir4x3", wide, {}, "Error while converting %1 to 4x3", "cutwide_4x3.avi"},
      {"IntroduireDatecode", narrow, {start}, "Error while overwriting a datecode in %1", "cut_datecode.avi"},
      {"CorrigerType2", iavs, {}, "An error occured while fixing %1 as video of type 2", "cutiavs_fixed.avi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    host.errors.clear();
    const QByteArray before = tavrin::test::ReadBytes(c.file->FullName);
    Run(c.file, c.command, c.params);
    ASSERT_EQ(host.errors.size(), 1);
    // The template's %1 becomes the source's full path, and the reason follows on the next line.
    EXPECT_TRUE(host.errors[0].startsWith(c.error.arg(c.file->FullName) + "\n")) << host.errors[0].toStdString();
    EXPECT_TRUE(host.errors[0].contains("it was cut short")) << host.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(Path(c.output)));
    // Comparing the bytes before and after shows that the failed command left the source
    // untouched.
    EXPECT_TRUE(tavrin::test::ReadBytes(c.file->FullName) == before);
  }
}

// A type 2 file whose video stream says "iavs": the repair writes a DV
// video stream and the sound as they were.
TEST_F(HeaderConversionsTest, TheType2RepairWritesAProperDvVideoStream) {
  for (const char* system : {"pal", "ntsc"}) {
    SCOPED_TRACE(system);
    const QString name = QStringLiteral("%1.avi").arg(QLatin1String(system));
    const QString source = media::test::GenerateClip(dir.path(), name, {"--system", system, "--frames", "10"});
    QByteArray bytes = tavrin::test::ReadBytes(source);
    DeclareVideoInterleaved(bytes);
    const QString iavs = Path(QStringLiteral("iavs_%1").arg(name));
    tavrin::test::WriteBytes(iavs, bytes);
    TaviFichier* file = AddExisting(iavs);
    // The header rewrite must be read as the "iavs" type 2 case before the repair is tried.
    ASSERT_TRUE(file->IavsType2);
    bool visible = false, enabled = false;
    // The command must be enabled for this record, so the repair is offered for such a file.
    catalogue.Find("CorrigerType2")->FileCondition(*file, visible, enabled);
    ASSERT_TRUE(enabled);
    Run(file, "CorrigerType2");
    const QString fixed = Path(QStringLiteral("iavs_%1_fixed.avi").arg(QLatin1String(system)));
    ASSERT_TRUE(QFile::exists(fixed)) << host.errors.join('\n').toStdString();
    // For each stream, ffprobe prints the codec name and then its type. Exactly two streams must
    // come out: DV video first, then PCM sound.
    EXPECT_EQ(Probe(fixed, {"-show_entries", "stream=codec_type,codec_name"}).split('\n'),
              QStringList({"dvvideo", "video", "pcm_s16le", "audio"}));
    ExpectSamePictures(source, fixed);
    ExpectSameSound(source, fixed);
    // Loading the fixed file again shows its header reads as DV type 2 and no longer as the "iavs"
    // case.
    TaviFichier* again = AddExisting(fixed);
    EXPECT_TRUE(again->IsDv);
    EXPECT_EQ(again->DvType, 2);
    EXPECT_FALSE(again->IavsType2);
  }
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace tavrin::commands

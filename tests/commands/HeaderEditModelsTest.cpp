// The codec and frame-rate dialogs' choices, and the in-place edits they
// lead to on real files.
#include "avi/VideoHeaderFields.h"
#include "base/FormatSettings.h"
#include "base/FourCC.h"
#include "commands/HeaderEditModels.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace tavrin::commands {
namespace {

using namespace tavrin::test;

// The codec dialog lists dvsd as item 0, dsvd as 1, CDVC as 2 and a personalized code as 3, and
// the first showing picks the item from the file's codec. An upper-case "DVSD" still lands on item
// 0, and Ok then gives the lower-case code of that item. Only item 3 copies the file's codec into
// the edit. An empty codec also falls to item 3 and gives four blanks.
TEST(CodecChoiceModel, FirstShowingPreselectsFromTheFileCodec) {
  struct Case {
    const char* name;
    const char* codec;
    int item;
    const char* edit;
    const char* value;
  };
  const Case cases[] = {
      {"dvsd", "dvsd", 0, "", "dvsd"},
      {"upper case DVSD", "DVSD", 0, "", "dvsd"},
      {"dsvd", "dsvd", 1, "", "dsvd"},
      {"Canopus", "cdvc", 2, "", "CDVC"},
      {"anything else", "dv25", 3, "dv25", "dv25"},
      {"no codec", "", 3, "", "    "},
  };
  for (const Case& c : cases) {
    CodecChoiceModel model;
    // -1 means no item is chosen yet, so the first Show is the call that preselects.
    EXPECT_EQ(model.Item(), -1) << c.name;
    model.Show(QString::fromLatin1(c.codec));
    EXPECT_EQ(model.Item(), c.item) << c.name;
    EXPECT_EQ(model.EditText(), c.edit) << c.name;
    // The edit box is enabled and focused only while item 3, the personalized code, is chosen.
    EXPECT_EQ(model.EditEnabled(), c.item == 3) << c.name;
    EXPECT_EQ(model.EditFocused(), c.item == 3) << c.name;
    EXPECT_EQ(model.Ok(), c.value) << c.name;
  }
}

TEST(CodecChoiceModel, PersonalizedCodecIsFourCharactersAndLaterShowingsKeepTheChoice) {
  struct Case {
    const char* edit;
    const char* value;
  };
  // Ok pads the edit text with blanks or cuts it to four characters: "ab" gives "ab  ", "abcdef"
  // gives "abcd" and an empty edit gives four blanks.
  const Case cases[] = {{"ab", "ab  "}, {"abcdef", "abcd"}, {"", "    "}, {"MJPG", "MJPG"}};
  for (const Case& c : cases) {
    CodecChoiceModel model;
    model.Show("dvsd");
    model.Choose(3);
    EXPECT_TRUE(model.EditEnabled());
    EXPECT_TRUE(model.EditFocused());
    model.SetEditText(QString::fromLatin1(c.edit));
    EXPECT_EQ(model.Ok(), c.value) << c.edit;
    // The edit keeps the text as typed, not the padded or cut value Ok returned.
    model.Show("dsvd");  // another file: the choice stays
    EXPECT_EQ(model.Item(), 3);
    EXPECT_EQ(model.EditText(), c.edit);
  }
  CodecChoiceModel model;
  model.Show("xvid");
  model.Choose(1);
  EXPECT_FALSE(model.EditEnabled());
  EXPECT_FALSE(model.EditFocused());
  // An index outside the list is ignored, so item 1 stays chosen.
  model.Choose(7);  // no such item
  EXPECT_EQ(model.Item(), 1);
  model.Show("dvsd");
  // After the first showing, a file whose codec is dvsd does not bring back item 0; Ok still
  // returns item 1's code.
  EXPECT_EQ(model.Ok(), "dsvd");
}

// Both forms of NTSC, 30000/1001 and 1000000/33367, land on item 1, while 25.0001 is not taken for
// PAL. A rate that matches no preset goes to item 2, with its text written using the comma
// separator, e.g. 12.5 becomes "12,5".
TEST(FrameRateChoiceModel, FirstShowingPreselectsFromTheFileRate) {
  FormatSettings comma = FormatSettings::Classic();
  comma.DecimalSeparator = QStringLiteral(",");
  struct Case {
    const char* name;
    double rate;
    int item;
    const char* edit;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"pal", 25, 0, "", 25.0},
      {"ntsc exactly", 30000.0 / 1001, 1, "", 29.97},
      {"ntsc as stored", 1000000.0 / 33367, 1, "", 29.97},
      {"thirty", 30, 2, "30", 30.0},
      {"twelve and a half", 12.5, 2, "12,5", 12.5},
      {"close to pal", 25.0001, 2, "25,0001", 25.0001},
  };
  for (const Case& c : cases) {
    FrameRateChoiceModel model;
    model.Show(c.rate, comma);
    EXPECT_EQ(model.Item(), c.item) << c.name;
    EXPECT_EQ(model.EditText(), c.edit) << c.name;
    EXPECT_EQ(model.EditFocused(), c.item == 2) << c.name;
    // For items 0 and 1, Ok returns the preset value (25 or 29.97), not the file's exact rate.
    EXPECT_EQ(model.Ok(comma), c.value) << c.name;
  }
}

TEST(FrameRateChoiceModel, PersonalizedRateIsReadWithTheLocaleSeparator) {
  FormatSettings comma = FormatSettings::Classic();
  comma.DecimalSeparator = QStringLiteral(",");
  struct Case {
    const char* edit;
    std::optional<double> value;
  };
  // With a comma separator, "23.976" is refused rather than read as a rate. Blanks around " 50 "
  // are dropped, and words or an empty edit give no value.
  const Case cases[] = {{"23,976", 23.976}, {" 50 ", 50.0}, {"23.976", std::nullopt}, {"fast", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) {
    FrameRateChoiceModel model;
    model.Show(25, comma);
    model.Choose(2);
    model.SetEditText(QString::fromLatin1(c.edit));
    EXPECT_EQ(model.Ok(comma), c.value) << c.edit;
  }
  // An edit already filled is not overwritten by the next file's rate.
  FrameRateChoiceModel model;
  // Text put in the edit before any showing counts as already filled.
  model.SetEditText("10");
  model.Show(12.5, comma);
  EXPECT_EQ(model.EditText(), "10");
}

// Four bytes, least significant first, the layout the header's 32-bit fields are compared against;
// e.g. 80000 gives 80 38 01 00.
QByteArray Le32(std::uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  return QByteArray(b, 4);
}

// Expands the start of each four-byte field into its four offsets, e.g. {10} gives 10, 11, 12 and
// 13.
std::vector<qint64> Bytes(std::initializer_list<qint64> starts) {
  std::vector<qint64> r;
  for (qint64 s : starts)
    for (int i = 0; i < 4; ++i) r.push_back(s + i);
  return r;
}

// The file's mode bits, without the flags Qt derives for this process.
QFileDevice::Permissions Mode(const QString& path) {
  return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Reads the first video stream's average frame rate as ffprobe reports it, a bare "num/den", so
// the edit is checked by a reader other than the code under test.
QString ProbeRate(const QString& path) {
  const ProcessResult probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                     "stream=avg_frame_rate", "-of", "default=nw=1:nk=1", path});
  EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  return QString::fromLatin1(probe.out.trimmed());
}

// The rate field is fixed at 1000000 and the scale is 1000000 / rate, rounded. 29.97 gives
// 33366.7, which rounds to 33367, and 12.5 gives 80000; ffprobe reduces 1000000/80000 to 25/2.
TEST(ChangeVideoFrameRate, WritesOnlyTheStreamScaleAndRate) {
  struct Case {
    const char* name;
    double rate;
    std::uint32_t scale;
    const char* probed;
  };
  const Case cases[] = {
      {"ntsc", 29.97, 33367, "1000000/33367"},
      {"twelve and a half", 12.5, 80000, "25/2"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = CopyClip("type2_pal.avi", dir.path());
    const QByteArray before = ReadBytes(path);
    const VideoHeaderLocations at = LocateVideoHeaderFields(path);
    ASSERT_GE(at.ScalePos, 0);
    EXPECT_EQ(ChangeVideoFrameRate(path, c.rate), std::nullopt) << c.name;
    const QByteArray after = ReadBytes(path);
    // The scale and the rate that follows it make up eight bytes starting at ScalePos.
    EXPECT_EQ(after.mid(at.ScalePos, 8), Le32(c.scale) + Le32(1000000)) << c.name;
    // Any byte that changed must lie within those eight bytes; the rest of the file stays as it
    // was.
    for (qint64 i : ChangedBytes(before, after)) EXPECT_TRUE(i >= at.ScalePos && i < at.ScalePos + 8) << i;
    EXPECT_EQ(ProbeRate(path), c.probed) << c.name;
  }
}

TEST(ChangeVideoCodec, WritesTheHandlerAndTheFormatCompression) {
  struct Case {
    const char* clip;
    const char* code;
    const char* written;
  };
  // "ab" is written padded to four characters, as "ab  ".
  const Case cases[] = {{"type2_pal.avi", "CDVC", "CDVC"}, {"type1_pal.avi", "dsvd", "dsvd"},
                        {"type2_pal.avi", "ab", "ab  "}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = CopyClip(c.clip, dir.path());
    const QByteArray before = ReadBytes(path);
    const VideoHeaderLocations at = LocateVideoHeaderFields(path);
    ASSERT_GE(at.HandlerPos, 0);
    EXPECT_EQ(ChangeVideoCodec(path, c.code), std::nullopt) << c.clip << c.code;
    const QByteArray after = ReadBytes(path);
    std::vector<qint64> expected = Bytes({at.HandlerPos});
    // CompressionPos is negative when the clip has no format compression field; only the handler
    // is then expected to change.
    if (at.CompressionPos >= 0) {
      expected = Bytes({at.HandlerPos, at.CompressionPos});
      EXPECT_EQ(after.mid(at.CompressionPos, 4), c.written);
    }
    EXPECT_EQ(after.mid(at.HandlerPos, 4), c.written);
    // Only the bytes that held something else change.
    std::vector<qint64> changed = ChangedBytes(before, after);
    // The changed bytes need only be a subset of the expected ones, since a byte that already held
    // the new character does not show up as changed.
    for (qint64 i : changed) EXPECT_NE(std::find(expected.begin(), expected.end(), i), expected.end()) << i;
    // The codec read back from the file must match what was written.
    EXPECT_EQ(FourCCToText(ReadCodecFourCC(path)), c.written);
  }
}

// A value the header cannot hold is refused with a reason before the file
// is touched, read-only or not.
TEST(HeaderEdits, RefuseValuesThatCannotBeWrittenAndLeaveTheFileAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct RateCase {
    const char* name;
    double rate;
  };
  // A scale of 1000000 / rate must fit in 32 bits and be above zero. 1e-4 gives 1e10, beyond 32
  // bits, and 3e6 gives 0.33, which rounds to 0.
  const RateCase rates[] = {{"zero", 0},          {"negative", -25},   {"not a number", nan},
                            {"infinite", inf},    {"scale beyond 32 bits", 1e-4},
                            {"scale rounds to 0", 3e6}};
  struct CodecCase {
    const char* name;
    QString code;
  };
  const CodecCase codecs[] = {
      {"empty", QString()}, {"blanks", QStringLiteral("    ")}, {"beyond a byte", QStringLiteral("d\u20acsd")}};
  // The same refusals run on a writable copy and on one with read bits only, and each error
  // message must name the path.
  for (const bool readOnly : {false, true}) {
    QTemporaryDir dir;
    const QString path = CopyClip("type2_pal.avi", dir.path());
    const QFileDevice::Permissions perms =
        readOnly ? QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther : Mode(path);
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    const QByteArray before = ReadBytes(path);
    for (const RateCase& c : rates) {
      const std::optional<QString> error = ChangeVideoFrameRate(path, c.rate);
      ASSERT_TRUE(error) << c.name;
      EXPECT_TRUE(error->contains(path)) << error->toStdString();
    }
    for (const CodecCase& c : codecs) {
      const std::optional<QString> error = ChangeVideoCodec(path, c.code);
      ASSERT_TRUE(error) << c.name;
      EXPECT_TRUE(error->contains(path)) << error->toStdString();
    }
    // Neither the bytes nor the mode bits may change after any of the refusals.
    EXPECT_EQ(ReadBytes(path), before) << "read-only " << readOnly;
    EXPECT_EQ(Mode(path), perms) << "read-only " << readOnly;
  }
}

// A read-only file is edited and stays read-only.
TEST(HeaderEdits, ReadOnlyFileIsEditedAndStaysReadOnly) {
  QTemporaryDir dir;
  const QString path = CopyClip("type2_pal.avi", dir.path());
  // No write bits at all: both edits must still succeed, and the mode must read the same
  // afterwards.
  const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(path, readOnly));
  EXPECT_EQ(ChangeVideoFrameRate(path, 29.97), std::nullopt);
  EXPECT_EQ(ChangeVideoCodec(path, "CDVC"), std::nullopt);
  EXPECT_EQ(Mode(path), readOnly);
  // Each edit must really have reached the file, as read by ffprobe and by the codec reader.
  EXPECT_EQ(ProbeRate(path), "1000000/33367");
  EXPECT_EQ(FourCCToText(ReadCodecFourCC(path)), "CDVC");
}

TEST(HeaderEdits, MissingFileIsReportedWithItsName) {
  QTemporaryDir dir;
  const QString path = dir.filePath("gone.avi");
  // Each edit reports the missing path in its error.
  for (const std::optional<QString>& error : {ChangeVideoFrameRate(path, 25), ChangeVideoCodec(path, "dvsd")}) {
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(path)) << error->toStdString();
  }
  // Neither edit may create the file it failed to find.
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tavrin::commands

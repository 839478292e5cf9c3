// tavrin-cli --qc, the capture report, and the machine-readable forms of
// --frames: clips of tavrin-dvgen whose packs are edited in place to carry
// one fault of each kind at a known frame, read back by Python's csv and
// json modules and checked against ffprobe's packet positions.
#include "avi/AviReader.h"
#include "dv/DvPacks.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace tavrin {
namespace {

using namespace test;

constexpr std::size_t kSequence = 12000;

// Calls `edit` with every DV frame of the AVI file at `path` and writes the
// frame back where it was.
void EditFrames(const QString& path, const std::function<void(std::int64_t, std::span<std::uint8_t>)>& edit) {
  std::vector<AviIndexEntry> entries;
  {
    AviReader reader;
    ASSERT_FALSE(reader.Open(path));
    const auto samples = reader.Samples(reader.VideoStream());
    entries.assign(samples.begin(), samples.end());
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  for (std::size_t n = 0; n < entries.size(); ++n) {
    ASSERT_TRUE(file.seek(entries[n].offset));
    QByteArray bytes = file.read(entries[n].size);
    edit(std::int64_t(n), std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
    ASSERT_TRUE(file.seek(entries[n].offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
}

// The AAUX pack (at byte 3) of every audio block, 6 + 16k of each sequence,
// whose id is `id`.
void ForEachAaux(std::span<std::uint8_t> frame, std::uint8_t id, const std::function<void(std::uint8_t*)>& f) {
  for (std::size_t s = 0; s < frame.size() / kSequence; ++s)
    for (std::size_t k = 0; k < 9; ++k) {
      std::uint8_t* pack = frame.data() + s * kSequence + (6 + 16 * k) * 80 + 3;
      if (pack[0] == id) f(pack);
    }
}

TTimecodeFields PalTimecode(std::int64_t label) {
  return {std::uint8_t(label / 90000), std::uint8_t(label / 1500 % 60), std::uint8_t(label / 25 % 60),
          std::uint8_t(label % 25)};
}

// Python reads the three forms of --frames with its csv and json modules,
// checks that they hold the same rows and that the offsets are ffprobe's
// packet positions, and prints the keys, then one line per row.
constexpr const char* kReadFrames = R"(
import csv, json, sys
tsv, comma, js, probe = sys.argv[1:5]
def typed(row):
    out = {}
    for k, v in row.items():
        out[k] = None if v == "" else (v == "true") if v in ("true", "false") else int(v) if k in ("frame", "offset", "scene") else v
    return out
with open(tsv, newline="") as f: a = [typed(r) for r in csv.DictReader(f, delimiter="\t")]
with open(comma, newline="") as f: b = [typed(r) for r in csv.DictReader(f)]
with open(js) as f: doc = json.load(f)
c = doc["frames"]
assert a == b, "tsv and csv differ"
assert a == c, "tsv and json differ"
with open(probe) as f: positions = [int(line) for line in f if line.strip()]
assert [r["offset"] for r in c] == positions, "offsets are not ffprobe's packet positions"
print(doc["system"], ",".join(c[0].keys()))
for r in c: print("|".join(str(r[k]) for k in c[0].keys()))
)";

// Python reads the JSON of --qc and prints its events as the text form does.
constexpr const char* kReadQc = R"(
import json, sys
doc = json.load(open(sys.argv[1]))
print(doc["system"], doc["frames"])
for e in doc["events"]:
    detail = []
    if "count" in e: detail.append("count=%d" % e["count"])
    if e["type"] == "repeated": detail.append(e["to"])
    elif "from" in e: detail.append("%s -> %s" % (e["from"], e["to"]))
    print("%d\t%s\t%s" % (e["frame"], e["type"], " ".join(detail)))
)";

class QcCommand : public ::testing::Test {
 protected:
  QString Generate(const QString& name, const QStringList& options) {
    return GenerateClip(dir_.filePath(name), options);
  }
  // Runs the CLI with its output in a file of the folder.
  QString CliToFile(const QStringList& args, const QString& name) {
    const ProcessResult r = RunProgram(CliPath(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString path = dir_.filePath(name);
    WriteBytes(path, r.out);
    return path;
  }
  QByteArray Python(const char* script, const QStringList& args) {
    const ProcessResult r = RunProgram(QStringLiteral("python3"), QStringList{"-c", script} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
  }

  // A PAL clip of 100 frames with, at frame 10, the timecode of frame 9
  // again; at 20, three frames' timecodes left out; at 30, the timecode back
  // to zero; at 40, 20 s ahead; at 50..54, no AAUX SOURCE pack; from 60, the
  // sound format of 32 kHz; from 70, the date a minute back. Frames 0 and
  // 80 start a recording.
  QString FaultyClip() {
    const QString clip = Generate(QStringLiteral("faults.avi"), {"--frames", "100"});
    EditFrames(clip, [](std::int64_t n, std::span<std::uint8_t> frame) {
      std::int64_t label = n;
      if (n >= 10) label -= 1;
      if (n >= 20) label += 3;
      if (n >= 30) label = n - 30;
      if (n >= 40) label += 500;
      WriteTimecode(frame, PalTimecode(label));
      if (n >= 70) {
        const std::int64_t second = (10 * 60 + 20) * 60 + 30 + n / 25 - 60;
        WriteDatecode(frame, {2005, 6, 14, std::uint8_t(second / 3600), std::uint8_t(second / 60 % 60),
                              std::uint8_t(second % 60)});
      }
      if (n >= 50 && n < 55) ForEachAaux(frame, 0x50, [](std::uint8_t* pack) { pack[0] = 0xFF; });
      if (n >= 60) ForEachAaux(frame, 0x50, [](std::uint8_t* pack) { pack[4] = std::uint8_t((pack[4] & ~0x38) | (2 << 3)); });
      if (n == 0 || n == 80) ForEachAaux(frame, 0x51, [](std::uint8_t* pack) { pack[2] &= 0x7F; });
    });
    return clip;
  }

  QTemporaryDir dir_;
};

constexpr const char* kFaults =
    "10\trepeated\t00:00:00:09\n"
    "20\tdropped\tcount=3 00:00:00:18 -> 00:00:00:22\n"
    "30\ttc-reset\t00:00:01:06 -> 00:00:00:00\n"
    "40\ttc-break\t00:00:00:09 -> 00:00:20:10\n"
    "50\tno-aaux\tcount=5\n"
    "60\taudio-mode\t48000/16/2 -> 32000/16/2\n"
    "70\tdate-back\t2005-06-14 10:20:32 -> 2005-06-14 10:19:32\n";

TEST_F(QcCommand, ReportsEachFaultAtItsFirstFrameInTextAndJson) {
  const QString clip = FaultyClip();
  const ProcessResult text = RunProgram(CliPath(), {"--qc", clip});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();  // findings are no failure
  EXPECT_EQ(text.out.toStdString(), kFaults);
  EXPECT_EQ(RunProgram(CliPath(), {"--qc", clip}).out, text.out) << "two runs, the same bytes";

  const QString json = CliToFile({"--qc", "--format", "json", clip}, QStringLiteral("qc.json"));
  EXPECT_EQ(Python(kReadQc, {json}).toStdString(), std::string("625/50 100\n") + kFaults);
  const QByteArray again = RunProgram(CliPath(), {"--qc", "--format", "json", clip}).out;
  EXPECT_EQ(again, ReadBytes(json));
}

// The same frames in QuickTime, copied by ffmpeg: the same findings, and the
// offsets are where ffprobe places each packet.
TEST_F(QcCommand, ReportsTheSameFromAQuickTimeCopy) {
  const QString clip = FaultyClip();
  const QString mov = dir_.filePath(QStringLiteral("faults.mov"));
  const ProcessResult copy =
      RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", clip, "-map", "0", "-c", "copy", mov});
  ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
  const ProcessResult text = RunProgram(CliPath(), {"--qc", mov});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_EQ(text.out.toStdString(), kFaults);
  const ProcessResult probe = RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                                     "packet=pos", "-of", "csv=p=0", mov});
  const ProcessResult frames = RunProgram(CliPath(), {"--frames", mov});
  EXPECT_EQ(FramesColumn(frames.out, "offset").join(u'\n') + u'\n', QString::fromUtf8(probe.out));
}

TEST_F(QcCommand, FramesFormatsAgreeAndCarryTheFlags) {
  const QString clip = FaultyClip();
  const QString tsv = CliToFile({"--frames", clip}, QStringLiteral("f.tsv"));
  const QString csv = CliToFile({"--frames", clip, "--format", "csv"}, QStringLiteral("f.csv"));
  const QString json = CliToFile({"--frames", clip, "--format", "json"}, QStringLiteral("f.json"));
  const ProcessResult probe = RunProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                                     "packet=pos", "-of", "csv=p=0", clip});
  ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  const QString positions = dir_.filePath(QStringLiteral("positions"));
  WriteBytes(positions, probe.out);

  const QList<QByteArray> lines = Python(kReadFrames, {tsv, csv, json, positions}).split('\n');
  ASSERT_GE(lines.size(), 101);
  EXPECT_EQ(lines[0].toStdString(), "625/50 frame,offset,datecode,timecode,aspect,audio,scene,rec_start,tc_break,date_break,no_aaux");
  // frame|offset|datecode|timecode|aspect|audio|scene|rec_start|tc_break|date_break|no_aaux, offset left out.
  const auto row = [&lines](int n) {
    QList<QByteArray> cells = lines[n + 1].split('|');
    cells.removeAt(1);
    return cells.join('|').toStdString();
  };
  EXPECT_EQ(row(0), "0|2005-06-14 10:20:30|00:00:00:00|4:3|48000/16/2|1|True|False|False|False");
  EXPECT_EQ(row(1), "1|2005-06-14 10:20:30|00:00:00:01|4:3|48000/16/2|1|False|False|False|False");
  EXPECT_EQ(QByteArray::fromStdString(row(10)).split('|')[7], "True");  // the repeat breaks the timecode
  EXPECT_EQ(QByteArray::fromStdString(row(11)).split('|')[7], "False");
  EXPECT_EQ(row(52), "52|2005-06-14 10:20:32|00:00:20:22|4:3|None|1|False|False|False|True");
  EXPECT_EQ(QByteArray::fromStdString(row(60)).split('|')[4], "32000/16/2");
  EXPECT_EQ(QByteArray::fromStdString(row(70)).split('|').mid(7), (QList<QByteArray>{"False", "True", "False"}));
  EXPECT_EQ(QByteArray::fromStdString(row(71)).split('|').mid(7), (QList<QByteArray>{"False", "False", "False"}));
  EXPECT_EQ(QByteArray::fromStdString(row(80)).split('|')[6], "True");
}

// A clean clip, and 525/60 across a new year whose timecode counts in
// drop-frame across a minute: nothing to report.
TEST_F(QcCommand, CleanClipsReportNothing) {
  const QString clean = Generate(QStringLiteral("clean.avi"), {"--type", "1", "--frames", "60"});
  const QString ntsc = Generate(QStringLiteral("ntsc.avi"),
                                {"--system", "ntsc", "--frames", "90", "--start", "2025-12-31 23:59:59"});
  EditFrames(ntsc, [](std::int64_t n, std::span<std::uint8_t> frame) {
    // From 00:00:59;20: 10 frames to the minute, whose labels 00 and 01 are
    // skipped.
    const std::int64_t f = 20 + n;
    const TTimecodeFields t = f < 30 ? TTimecodeFields{0, 0, 59, std::uint8_t(f)}
                                     : TTimecodeFields{0, 1, std::uint8_t((f - 30 + 2) / 30), std::uint8_t((f - 30 + 2) % 30)};
    WriteTimecode(frame, t);
  });
  const ProcessResult frames = RunProgram(CliPath(), {"--frames", ntsc});
  ASSERT_EQ(frames.exitCode, 0);
  const QStringList codes = FramesColumn(frames.out, "timecode");
  ASSERT_EQ(codes.size(), 90);
  EXPECT_EQ(codes[9] + " " + codes[10], "00:00:59:29 00:01:00:02");
  EXPECT_EQ(FramesColumn(frames.out, "datecode").last(), "2026-01-01 00:00:01");
  EXPECT_EQ(FramesColumn(frames.out, "tc_break").count("false"), 90);
  EXPECT_EQ(FramesColumn(frames.out, "date_break").count("false"), 90);

  const ProcessResult both = RunProgram(CliPath(), {"--qc", clean, ntsc});
  ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
  EXPECT_EQ(both.out, QString("# %1\n# %2\n").arg(clean, ntsc).toUtf8());
  const QString json = CliToFile({"--qc", "--format", "json", clean, ntsc}, QStringLiteral("both.json"));
  EXPECT_EQ(Python("import json,sys\nfor d in json.load(open(sys.argv[1])): print(d['system'], d['frames'], d['events'])",
                   {json}),
            "625/50 60 []\n525/60 90 []\n");
}

TEST_F(QcCommand, BadFormatsAndFilesAreRefusedBeforeAnythingRuns) {
  const QString clip = ClipPath("type2_pal.avi");
  for (const QStringList& args : {QStringList{"--report", clip, "--frames", clip, "--format", "xml"},
                                  QStringList{"--qc", clip, "--format", "csv"},
                                  QStringList{"--frames", clip, "--qc", "--format", "tsv", clip},
                                  QStringList{"--format", "json", "--report", clip}, QStringList{"--qc"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ProcessResult r = RunProgram(CliPath(), args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).toStdString();
  }
  const ProcessResult missing = RunProgram(CliPath(), {"--qc", dir_.filePath("missing.avi"), clip});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("missing.avi")) << missing.err.toStdString();
  const ProcessResult mjpeg = RunProgram(CliPath(), {"--qc", "--format", "json", ClipPath("mjpeg.avi")});
  EXPECT_EQ(mjpeg.exitCode, 1);
  EXPECT_TRUE(mjpeg.err.contains("no DV stream")) << mjpeg.err.toStdString();
}

// Peak memory of both commands on a clip of 500 frames and one ten times as
// long (72 and 720 MB): the rows are written as they come and the file is
// mapped a window at a time, so the longer file costs no more.
TEST_F(QcCommand, MemoryDoesNotGrowWithTheFile) {
  const QString small = Generate(QStringLiteral("small.avi"), {"--type", "1", "--frames", "500"});
  const QString large = Generate(QStringLiteral("large.avi"), {"--type", "1", "--frames", "5000"});
  const auto peakKb = [this](const QStringList& args) {
    const QString report = dir_.filePath(QStringLiteral("time.txt"));
    const ProcessResult r =
        RunProgram(QStringLiteral("/usr/bin/time"), QStringList{"-f", "%M", "-o", report, CliPath()} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return ReadBytes(report).trimmed().toLongLong();
  };
  // The remux writes the frames straight from the mapped source, a few at
  // a time: those waiting must not keep the file's passed pages mapped.
  const QString out = dir_.filePath(QStringLiteral("type2.avi"));
  for (const QStringList& command : {QStringList{"--frames"}, QStringList{"--qc"}, QStringList{"--remux", "2", out}}) {
    SCOPED_TRACE(command.join(' ').toStdString());
    const qint64 a = peakKb(command + QStringList{small}), b = peakKb(command + QStringList{large});
    EXPECT_GT(a, 0);
    EXPECT_LT(b, a + 32 * 1024) << a << " KB for 500 frames, " << b << " KB for 5000";
  }
}

}  // namespace
}  // namespace tavrin

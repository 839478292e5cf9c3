#pragma once
// Helpers of the pipeline tests: the remux graphs of the conversions,
// running a graph to its end, and what ffprobe and ffmpeg read from a file.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "commands/RemuxGraphs.h"
#include "stages/AsyncFileSource.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvMuxer.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"
#include "media/Graph.h"
#include "support/TestSupport.h"

namespace tavrin::media::test {

using tavrin::test::ClipPath;
using tavrin::test::RunProgram;

// A folder for outputs inside the build tree (the clips' parent).
inline QString PipelineScratch() {
  QDir build = QFileInfo(ClipPath(QStringLiteral("raw_pal.dv"))).dir();
  build.cdUp();
  return build.filePath(QStringLiteral("pipeline-XXXXXX"));
}

// Writes a generated clip; fails the test when the generator cannot.
inline QString GenerateClip(const QString& folder, const QString& name, const QStringList& options) {
  const QString path = QDir(folder).filePath(name);
  const tavrin::test::ProcessResult r = RunProgram(tavrin::test::DvgenPath(), QStringList(options) << path);
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  return path;
}

// The standard stages of one conversion, kept by the test like the
// conversion module keeps its components.
struct Stages {
  std::shared_ptr<AsyncFileSource> source = std::make_shared<AsyncFileSource>();
  std::shared_ptr<AviSplitter> avisplitter = std::make_shared<AviSplitter>();
  std::shared_ptr<DvSplitter> dvsplitter = std::make_shared<DvSplitter>();
  std::shared_ptr<DvMuxer> dvmuxer = std::make_shared<DvMuxer>();
  std::shared_ptr<AviMux> avimux = std::make_shared<AviMux>();
  std::shared_ptr<AudioConverter> acm1 = std::make_shared<AudioConverter>();
  std::shared_ptr<AudioConverter> acm2 = std::make_shared<AudioConverter>();
  std::shared_ptr<FileWriter> destination = std::make_shared<FileWriter>();
};

inline InputPin* In(Filter& f, int pin) { return static_cast<InputPin*>(f.GetPin(pin)); }
inline OutputPin* Out(Filter& f, int pin) { return static_cast<OutputPin*>(f.GetPin(pin)); }
inline InputPin* FreeInput(Filter& f) { return In(f, f.PinCount() - 1); }

// Source, destination and splitter: the frame every writing conversion
// starts with. False when the source cannot be split.
inline bool StartGraph(Graph& g, Stages& s, const QString& from, const QString& to) {
  if (Failed(s.source->Load(from))) return false;
  g.AddFilter(s.source, QStringLiteral("source"));
  g.AddFilter(s.destination, QStringLiteral("destination"));
  s.destination->SetFileName(to);
  s.destination->SetMode(AM_FILE_OVERWRITE);
  g.AddFilter(s.avisplitter, QStringLiteral("avisplitter"));
  return g.ConnectDirect(s.source->Output(), s.avisplitter->Input()) == S_OK && s.avisplitter->PinCount() > 1;
}

// The product's remux graphs (type 2 to type 1, type 1 to type 2), their
// AVI mux and destination kept in `s`.
inline bool KeepWriter(Stages& s, const commands::WriterGraph& built) {
  EXPECT_FALSE(built.failure) << built.failure.text.toStdString();
  s.avimux = built.avimux;
  s.destination = built.destination;
  return bool(built);
}
inline bool BuildType1Graph(Graph& g, Stages& s, const QString& from, const QString& to) {
  return KeepWriter(s, commands::BuildType1Graph(g, from, to));
}
inline bool BuildType2Graph(Graph& g, Stages& s, const QString& from, const QString& to) {
  return KeepWriter(s, commands::BuildType2Graph(g, from, to));
}

// Runs without a clock until the graph completes, then stops it; the
// completion event's code.
inline long RunToEnd(Graph& g, int timeoutMs = 120000) {
  EXPECT_EQ(g.SetSyncSource(nullptr), S_OK);
  EXPECT_EQ(g.Run(), S_OK);
  long code = 0;
  EXPECT_EQ(g.WaitForCompletion(timeoutMs, &code), S_OK);
  EXPECT_EQ(g.Stop(), S_OK);
  return code;
}

using tavrin::test::DecodedFrames;

// Sound stream `stream` as ffmpeg decodes it, 16-bit interleaved.
inline QByteArray DecodedSound(const QString& path, int stream = 0) {
  const tavrin::test::ProcessResult r =
      RunProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-map",
                                            QStringLiteral("0:a:%1").arg(stream), "-f", "s16le", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  return r.out;
}

inline int SoundStreams(const QString& path) {
  const tavrin::test::ProcessResult r = RunProgram(
      QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries", "stream=index", "-of", "csv=p=0", path});
  return int(r.out.trimmed().isEmpty() ? 0 : r.out.trimmed().split('\n').size());
}

}  // namespace tavrin::media::test

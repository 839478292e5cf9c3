#pragma once
// Helpers of the date detector's tests: generated clips as raw frames fed
// straight to the detector, and generated AVI files run through a pipeline
// (the date scene graph) with no clock.
#include "commands/PipelineRun.h"
#include "commands/ViewGraphs.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/PipelineTestSupport.h"

#include <vector>

namespace tavrin::filters::test {

using tavrin::media::test::GenerateClip;
using tavrin::media::test::PipelineScratch;

struct SceneSpan {
  std::uint32_t first;
  std::uint32_t end;  // first frame after the scene
  friend bool operator==(const SceneSpan&, const SceneSpan&) = default;
};
inline void PrintTo(const SceneSpan& s, std::ostream* os) { *os << "[" << s.first << "," << s.end << ")"; }

// A detector whose scenes are written down.
struct RecordingDetector {
  std::shared_ptr<Tdv_sceneDetect> detector = std::make_shared<Tdv_sceneDetect>();
  std::vector<SceneSpan> scenes;
  int streamEnds = 0;

  RecordingDetector() {
    detector->OnSceneBreak = [this](const TDVFrameInfo& start, const TDVFrameInfo& current) {
      scenes.push_back({start.FrameNumber, current.FrameNumber});
    };
    detector->OnStreamEnd = [this] { ++streamEnds; };
  }

  // Hands one buffer to the detector as a sample; the result of Transform.
  media::HRESULT Feed(QByteArray& bytes) {
    media::MediaSample sample(nullptr, reinterpret_cast<std::uint8_t*>(bytes.data()), std::int32_t(bytes.size()));
    sample.SetActualDataLength(std::int32_t(bytes.size()));
    return detector->Transform(sample);
  }
};

// The frames of a raw DV clip made by the generator.
inline std::vector<QByteArray> GenerateFrames(const QString& folder, const QString& name, QStringList options) {
  const QString path = GenerateClip(folder, name + QStringLiteral(".dv"), options);
  const QByteArray all = tavrin::test::ReadBytes(path);
  const int frameSize = options.contains(QStringLiteral("ntsc")) ? 120000 : 144000;
  std::vector<QByteArray> frames;
  for (qsizetype at = 0; at + frameSize <= all.size(); at += frameSize) frames.push_back(all.mid(at, frameSize));
  return frames;
}

// Runs an AVI file through the date scene graph (source, splitter, detector,
// null renderer); false when the graph cannot be built.
inline bool RunThroughDetector(const QString& file, const std::shared_ptr<Tdv_sceneDetect>& detector) {
  const std::unique_ptr<media::Graph> g = commands::NewGraph();
  if (!commands::BuildDateSceneGraph(*g, file, detector)) return false;
  return !commands::RunToEnd(*g);
}

}  // namespace tavrin::filters::test

#pragma once
// Helpers of the date detector's tests: generated clips as raw frames fed
// straight to the detector, and generated AVI files run through a pipeline
// (file source, splitter, detector, null renderer) with no clock.
#include "filters/Tdv_sceneDetect.h"
#include "stages/NullRenderer.h"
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

// Runs an AVI file through source, splitter, detector and null renderer;
// false when the graph cannot be built.
inline bool RunThroughDetector(const QString& file, const std::shared_ptr<Tdv_sceneDetect>& detector) {
  using namespace tavrin::media;
  Graph g;
  auto source = std::make_shared<AsyncFileSource>();
  auto splitter = std::make_shared<AviSplitter>();
  auto renderer = std::make_shared<NullRenderer>();
  if (Failed(source->Load(file))) return false;
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(splitter, QStringLiteral("avisplitter"));
  g.AddFilter(detector, QStringLiteral("dv_sceneDetect"));
  g.AddFilter(renderer, QStringLiteral("renderer"));
  if (g.ConnectDirect(source->Output(), splitter->Input()) != S_OK) return false;
  bool connected = false;
  for (int k = 0; k + 1 < splitter->PinCount() && !connected; ++k)
    connected = g.ConnectDirect(splitter->Filter::Output(k), detector->Input()) == S_OK;
  if (!connected || g.ConnectDirect(detector->Output(), renderer->Input()) != S_OK) return false;
  return tavrin::media::test::RunToEnd(g) == EC_COMPLETE;
}

}  // namespace tavrin::filters::test

// pipeline_codec decode|recode [--threads N] IN.avi [OUT.avi]
//
// Runs DV video through the program's pipeline, for bench/pipeline.sh to
// time against ffmpeg doing the same work:
//   decode   the DV video stream of IN (type 1 through the DV splitter) is
//            decoded into bottom-up 24-bit RGB pictures, which a null
//            renderer discards;
//   recode   the pictures are encoded again as DV of the same system and
//            written with the sound as a type 2 AVI file OUT.
// --threads sets the codec threads of the decoder and the encoder (0: as
// many as libavcodec likes). The pipeline runs without a clock.
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "commands/CodecGraphs.h"
#include "commands/PipelineRun.h"
#include "media/Graph.h"
#include "stages/NullRenderer.h"

namespace {

using namespace tavrin;

int Run(bool recode, int threads, const QString& in, const QString& out) {
  const std::unique_ptr<media::Graph> graph = commands::NewGraph();
  const commands::DvSourceHead head =
      recode ? commands::BuildRecodeGraph(*graph, in, out, threads)
             : commands::BuildDecodeGraph(*graph, in, std::make_shared<media::NullRenderer>(), threads);
  media::StageFailure failure = head.failure;
  if (!failure) failure = commands::RunToEnd(*graph, recode ? QStringList{out} : QStringList{});
  if (!failure) return 0;
  std::fprintf(stderr, "pipeline_codec: %s\n", qPrintable(failure.text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int threads = 1;
  if (args.size() >= 3 && args[1] == QLatin1String("--threads")) {
    threads = args[2].toInt();
    args.remove(1, 2);
  }
  const bool recode = !args.isEmpty() && args[0] == QLatin1String("recode");
  if (args.isEmpty() || (args[0] != QLatin1String("decode") && !recode) || args.size() != (recode ? 3 : 2)) {
    std::fprintf(stderr, "usage: pipeline_codec decode|recode [--threads N] IN.avi [OUT.avi]\n");
    return 2;
  }
  return Run(recode, threads, args[1], recode ? args[2] : QString());
}

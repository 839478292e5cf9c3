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
#include <cstring>
#include <memory>

#include "stages/AsyncFileSource.h"
#include "stages/AviMux.h"
#include "stages/AviSplitter.h"
#include "stages/DvEncoderFilter.h"
#include "stages/DvSplitter.h"
#include "stages/FileWriter.h"
#include "media/Graph.h"
#include "stages/NullRenderer.h"
#include "stages/VideoDecoderFilter.h"

namespace {

using namespace tavrin::media;

int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "pipeline_codec: %s (0x%08X)\n", what, unsigned(hr));
  return 1;
}

OutputPin* Out(Filter& f, int pin) { return static_cast<OutputPin*>(f.GetPin(pin)); }

int Run(bool recode, int threads, const QString& in, const QString& out) {
  Graph g;
  auto source = std::make_shared<AsyncFileSource>();
  auto splitter = std::make_shared<AviSplitter>();
  auto dvsplitter = std::make_shared<DvSplitter>();
  auto decoder = std::make_shared<VideoDecoderFilter>();
  auto encoder = std::make_shared<DvEncoderFilter>();
  auto mux = std::make_shared<AviMux>();
  auto writer = std::make_shared<FileWriter>();
  auto sink = std::make_shared<NullRenderer>();
  if (Failed(source->Load(in))) return Fail("cannot open the source");
  g.AddFilter(source, QStringLiteral("source"));
  g.AddFilter(splitter, QStringLiteral("avisplitter"));
  g.AddFilter(decoder, QStringLiteral("DVdecoder"));
  decoder->SetThreads(threads);
  if (HRESULT hr = g.ConnectDirect(source->Output(), splitter->Input()); hr != S_OK) return Fail("not an AVI file", hr);
  // The DV video and sound: straight from a type 2 file, through the DV
  // splitter from a type 1 one.
  OutputPin* video = Out(*splitter, 0);
  OutputPin* sound = splitter->PinCount() > 2 ? Out(*splitter, 1) : nullptr;
  if (splitter->Reader().Streams()[0].Type() == tavrin::avi::kIavs) {
    g.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
    if (HRESULT hr = g.ConnectDirect(video, dvsplitter->Input()); hr != S_OK) return Fail("no DV stream", hr);
    video = Out(*dvsplitter, 1);
    sound = dvsplitter->PinCount() > 2 ? Out(*dvsplitter, 2) : nullptr;
  }
  if (HRESULT hr = g.ConnectDirect(video, decoder->Input()); hr != S_OK) return Fail("the decoder refuses the video", hr);
  if (!recode) {
    g.AddFilter(sink, QStringLiteral("nullrender"));
    if (HRESULT hr = g.ConnectDirect(decoder->Output(), sink->Input()); hr != S_OK) return Fail("no renderer", hr);
  } else {
    const bool ntsc = DvSystemOfType(video->ConnectionType()) == tavrin::DvSystem::System525_60;
    encoder->SetFormatResolution(ntsc ? DVENCODERVIDEOFORMAT_NTSC : DVENCODERVIDEOFORMAT_PAL, DVENCODERFORMAT_DVSD,
                                 DVENCODERRESOLUTION_720x480, false);
    encoder->SetThreads(threads);
    g.AddFilter(encoder, QStringLiteral("DVenc"));
    g.AddFilter(mux, QStringLiteral("avimux"));
    g.AddFilter(writer, QStringLiteral("destination"));
    writer->SetFileName(out);
    writer->SetMode(AM_FILE_OVERWRITE);
    if (HRESULT hr = g.ConnectDirect(decoder->Output(), encoder->Input()); hr != S_OK) return Fail("no encoder", hr);
    if (HRESULT hr = g.ConnectDirect(encoder->Output(), mux->Input(0)); hr != S_OK) return Fail("no mux", hr);
    if (sound) g.ConnectDirect(sound, mux->Input(1));
    if (HRESULT hr = g.ConnectDirect(mux->Output(), writer->Input()); hr != S_OK) return Fail("no file writer", hr);
  }
  g.SetSyncSource(nullptr);
  if (HRESULT hr = g.Run(); Failed(hr)) return Fail("the pipeline does not run", hr);
  long code = 0;
  g.WaitForCompletion(-1, &code);
  g.Stop();
  return code == EC_COMPLETE ? 0 : Fail("the run was aborted", code);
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

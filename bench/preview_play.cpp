// Drives the preview as the player does, for bench/playback.sh:
//   preview_play play FILE        plays FILE once in real time (sound to the
//                                 device when there is one) and prints the
//                                 wall time, the pictures shown and whether
//                                 a sound device took the sound
//   preview_play seek FILE COUNT  COUNT seeks to random frames, each waiting
//                                 for its picture; prints the median and the
//                                 worst wait in milliseconds
#include "files/AviFichier.h"
#include "preview/Tviewdm.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using tavrin::TaviFichier;
using tavrin::preview::Tviewdm;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: preview_play play FILE | seek FILE COUNT\n");
    return 2;
  }
  TaviFichier record(args[2]);
  Tviewdm view;
  if (!view.LoadPreview(&record)) {
    std::fprintf(stderr, "%s: cannot be previewed (code %d)\n", qPrintable(args[2]), view.PlayerMessageCode());
    return 1;
  }
  if (args[1] == QLatin1String("seek")) {
    const int count = args.size() > 3 ? args[3].toInt() : 100;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> frame(0, std::max<std::int64_t>(view.PreviewStop() - 1, 0));
    std::vector<double> waits;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      view.SeekAndWait(frame(random));
      waits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(waits.begin(), waits.end());
    std::printf("seeks %d median_ms %.2f worst_ms %.2f\n", count, waits[waits.size() / 2], waits.back());
    return 0;
  }
  int pictures = 0;
  QObject::connect(&view, &Tviewdm::PictureReady, [&] { ++pictures; });
  QElapsedTimer timer;
  QObject::connect(&view, &Tviewdm::PlayStateChanged, [&](int) {
    std::printf("wall_s %.3f pictures %d sound_device %d\n", double(timer.nsecsElapsed()) / 1e9, pictures,
                int(view.SoundDevicePresent() && view.AudioRendered()));
    app.quit();
  });
  timer.start();
  view.SetPlaying(true);
  return app.exec();
}

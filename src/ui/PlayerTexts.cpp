/*
 * Turns player state into texts and geometry without touching widgets. The message builder puts a
 * code's sentence under a common heading. FitRect centres a picture of given proportions inside an
 * area. The audio, timecode and position formatters read a DV frame's facts or a position.
 * StepAmount gives how far each navigation action moves: in frames when a rate is known, and in
 * 100-ns units otherwise.
 */
#include "ui/PlayerTexts.h"

#include "files/AviFichier.h"
#include "filters/Tdv_sceneDetect.h"

#include <cmath>

namespace tavrin::ui {

QString PlayerMessageText(int code, const TaviFichier& video) {
  const QString f = video.FullName.toLower();
  const QString n = video.Name.toLower();
  const QString& c = video.Codec;
  const QString theFile = QStringLiteral("The file<br><br><b><color blue>") + f + QStringLiteral("</color></b><br>");
  const QString noFilter =
      QStringLiteral("There is no directshow filter on your system that can decompress the<br><B><COLOR BLUE>codec ") + c +
      QStringLiteral("</COLOR></B><br><br>");
  QString rest;
  switch (code) {
    case 1: rest = theFile + QStringLiteral("is not found."); break;
    case 2:
      rest = theFile + QStringLiteral("<br>seems to have a non standard DV codec.<br>") +
             QStringLiteral("To show the video, try to change the codec \"%1\" to \"dvsd\".").arg(c);
      break;
    case 3: rest = theFile + QStringLiteral("<br>has only audio streams"); break;
    case 4: rest = theFile + QStringLiteral("<br>seems not to be a correct AVI file."); break;
    case 5: rest = theFile + QStringLiteral("<br>seems not to be a correct DV file."); break;
    case 6: rest = noFilter + QStringLiteral("<i>You can play the Audio</i>"); break;
    case 7: rest = noFilter + QStringLiteral("<i>Unknown audio</i>"); break;
    case 8: rest = noFilter + QStringLiteral("<i>No Audio</i>"); break;
    case 9:
      rest = QStringLiteral("Temporary break of the video<br>to execute a command<br><br><b><color blue>") + n +
             QStringLiteral("</color></b>");
      break;
    default: break;
  }
  // An unknown code leaves only the heading.
  return QStringLiteral("<br><br><br><b><i><SIZE 14>Video not available</size></i></b><br><br>") + rest;
}

QRect FitRect(const QRect& area, int width, int height) {
  if (width <= 0 || height <= 0) return area;
  const std::int64_t aw = area.width(), ah = area.height();
  std::int64_t w = aw, h = ah;
  // Cross products in 64 bits compare the proportions without any division. For an area of 400x300
  // and a 16x9 picture, 9*400 = 3600 < 300*16 = 4800, so h = 3600/16 = 225 and the top offset is
  // (300-225)/2 = 37. Equal proportions keep the whole area.
  if (std::int64_t(height) * aw < ah * width)
    h = std::int64_t(height) * aw / width;  // relatively wider: full width
  else if (std::int64_t(height) * aw > ah * width)
    w = ah * width / height;  // relatively taller: full height
  return QRect(area.left() + int((aw - w) / 2), area.top() + int((ah - h) / 2), int(w), int(h));
}

PlayerAudioLines AudioLinesOf(const filters::TDVFrameInfo& info) {
  PlayerAudioLines lines;
  if (info.Channels == 0) {
    lines.line1 = QStringLiteral("N/A");
    return lines;
  }
  lines.line1 = QString::number(info.SampleRate) + QStringLiteral("Hz ") + QString::number(info.Bits) + QStringLiteral("Bits");
  switch (info.Channels) {
    case 1: lines.line1 += QStringLiteral(" mono"); break;
    case 2: lines.line1 += QStringLiteral(" stereo"); break;
    case 3: lines.line1 += QStringLiteral(" 3 ") + QStringLiteral(" channels"); break;
    case 4: lines.line1 += QStringLiteral(" stereo") + QStringLiteral("(2x)"); break;
    default: break;
  }
  // Bytes per second: 48000 Hz, 2 channels and 16 bits give 48000*2*16/8 = 192000. A rate below 8
  // leaves the second line empty.
  const std::uint64_t rate = std::uint64_t(info.SampleRate) * info.Channels * info.Bits / 8;
  if (rate >= 8) lines.line2 = QStringLiteral("PCM ") + QString::number(rate) + QStringLiteral(" bytes/s");
  return lines;
}

QString PlayerTimecodeText(const filters::TDVFrameInfo& info) {
  if (!info.HasTimecode) return QStringLiteral("N/A");
  const TTimecodeFields& t = info.Timecode;
  return QString::asprintf("%.2d.%.2d.%.2d.%.2d", int(t.Hours), int(t.Minutes), int(t.Seconds), int(t.Frames));
}

QString PlayerPositionText(std::int64_t p, double r) {
  if (r != 0) {
    // Whole seconds first, then the frames left over: p = 1530 at r = 25 gives s = 61, f = 5 and
    // "0:01:01:05".
    const std::int64_t s = std::int64_t(std::trunc(double(p) / r));
    const std::int64_t f = std::int64_t(std::trunc(double(p) - double(s) * r));
    return QString::asprintf("%d:%.2d:%.2d:%.2d", int(s / 3600), int((s / 60) % 60), int(s % 60), int(f));
  }
  const std::int64_t s = p / 10000000;
  // Without a rate, p counts 100-ns units and the last field holds milliseconds: p = 12345678901
  // gives 1234 s and 567 ms, shown as "0:20:34:567".
  return QString::asprintf("%d:%.2d:%.2d:%.3d", int(s / 3600), int((s / 60) % 60), int(s % 60), int((p % 10000000) / 10000));
}

PlayerStepAmount StepAmount(PlayerStep step, double rate, bool forward) {
  PlayerStepAmount a;
  a.byFrames = rate != 0;
  // Ties go to the even neighbour (the default rounding of nearbyint).
  switch (step) {
    // Without a rate, a frame step is 400000 units, which is 40 ms.
    case PlayerStep::Frame: a.amount = a.byFrames ? 1 : 400000; break;
    // At 29.97 frames per second, a second step is 30 frames and a minute step is
    // nearbyint(1798.2) = 1798 frames.
    case PlayerStep::Second: a.amount = a.byFrames ? std::int64_t(std::nearbyint(rate)) : 10000000; break;
    case PlayerStep::Minute: a.amount = a.byFrames ? std::int64_t(std::nearbyint(rate * 60)) : 600000000; break;
  }
  if (!forward) a.amount = -a.amount;
  return a;
}

}  // namespace tavrin::ui

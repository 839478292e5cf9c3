#pragma once
// The SubRip subtitle file of a video, fed with the subtitle texts as they
// change while the video streams.
#include "scenes/WriteFile.h"

#include <QString>
#include <cstdint>

namespace tavrin {

class TWriteSrt : public TwriteFile {
 public:
  // Writes beside the video, its extension replaced by ".srt"; times are
  // counted with `frameRate` (not 0). Throws IoError as TwriteFile does.
  TWriteSrt(const QString& videoPath, double frameRate);

  // From `frame` on, the two texts are shown; two empty texts end what was
  // shown. The subtitle shown until now is written as one block: number,
  // "start --> end", two text lines (an empty one as a single space, so
  // the block is not cut short) and an empty line. A subtitle still shown
  // when the writer closes is dropped: the feeder ends with empty texts.
  void Event(std::uint32_t frame, const QString& line1, const QString& line2);

 private:
  double frameRate_;
  int counter_ = 0;
  bool pending_ = false;
  std::uint32_t pendingStart_ = 0;
  QString pendingLine1_;
  QString pendingLine2_;
};

}  // namespace tavrin

#pragma once
// The subtitle files of a video, SubRip and WebVTT, fed with the subtitle
// texts as they change while the video streams.
#include "scenes/SubtitleCues.h"
#include "scenes/WriteFile.h"

#include <QString>
#include <cstdint>

namespace tavrin {

// What both writers share: the cues, numbered from 1, written as each one
// ends. Times are counted with the frame rate (not 0), NTSC and PAL rates
// exactly (FrameStartMs).
class TWriteSubtitles : public TwriteFile {
 public:
  // Shown from `frame` on: the two texts; two empty texts end what was
  // shown. A subtitle still shown when the writer closes is dropped: the
  // feeder ends with empty texts.
  void Event(std::uint32_t frame, const QString& line1, const QString& line2);

 protected:
  // Writes beside the video, its extension replaced by `extension`. Throws
  // IoError as TwriteFile does.
  TWriteSubtitles(const QString& videoPath, const QString& extension, double frameRate);
  virtual void WriteCue(int number, const SubtitleCue& cue) = 0;
  double FrameRate() const { return frameRate_; }

 private:
  double frameRate_;
  int counter_ = 0;
  SubtitleCueBuilder cues_;
};

// ".srt": number, "start --> end", two text lines (an empty one as a single
// space, so the block is not cut short) and an empty line.
class TWriteSrt final : public TWriteSubtitles {
 public:
  TWriteSrt(const QString& videoPath, double frameRate);

 private:
  void WriteCue(int number, const SubtitleCue& cue) override;
};

// ".vtt": the "WEBVTT" line, then per cue its number as identifier,
// "start --> end" and the lines that are not empty, with "&", "<" and ">"
// escaped so that no text is read as markup or as a timing line.
class TWriteVtt final : public TWriteSubtitles {
 public:
  TWriteVtt(const QString& videoPath, double frameRate);

 private:
  void WriteCue(int number, const SubtitleCue& cue) override;
};

}  // namespace tavrin

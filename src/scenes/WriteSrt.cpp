/*
 * Writes SubRip and WebVTT subtitle files. Event passes each change of the shown texts to a
 * SubtitleCueBuilder. When the builder returns a finished cue, the writer numbers it and hands it
 * to the format's WriteCue. Both formats turn frame numbers into times with the stored frame rate.
 */
#include "scenes/WriteSrt.h"

#include "avi/DisplayFormats.h"
#include "base/Paths.h"

namespace tavrin {

TWriteSubtitles::TWriteSubtitles(const QString& videoPath, const QString& extension, double frameRate)
    : TwriteFile(ChangeFileExt(videoPath, extension)), frameRate_(frameRate) {}

void TWriteSubtitles::Event(std::uint32_t frame, const QString& line1, const QString& line2) {
  // The counter grows only when a cue is finished, so cue numbers run 1, 2, 3 with no gaps.
  if (const std::optional<SubtitleCue> cue = cues_.Event(frame, line1, line2)) WriteCue(++counter_, *cue);
}

TWriteSrt::TWriteSrt(const QString& videoPath, double frameRate)
    : TWriteSubtitles(videoPath, QStringLiteral(".srt"), frameRate) {}

void TWriteSrt::WriteCue(int number, const SubtitleCue& cue) {
  const QString blank = QStringLiteral(" ");
  WriteLine(QString::number(number));
  WriteLine(FormatSrtTime(std::int32_t(cue.startFrame), FrameRate()) + QStringLiteral(" --> ") +
            FormatSrtTime(std::int32_t(cue.endFrame), FrameRate()));
  // A blank line would end the SubRip block early, so an empty text is written as a single space.
  WriteLine(cue.line1.isEmpty() ? blank : cue.line1);
  WriteLine(cue.line2.isEmpty() ? blank : cue.line2);
  WriteLine(QString());
}

namespace {

QString EscapeVttText(const QString& text) {
  QString escaped = text;
  // The ampersand is replaced first; otherwise the "&" of the "&lt;" and "&gt;" entities added
  // later would be escaped again.
  escaped.replace(u'&', QStringLiteral("&amp;"));
  escaped.replace(u'<', QStringLiteral("&lt;"));
  escaped.replace(u'>', QStringLiteral("&gt;"));
  return escaped;
}

}  // namespace

TWriteVtt::TWriteVtt(const QString& videoPath, double frameRate)
    : TWriteSubtitles(videoPath, QStringLiteral(".vtt"), frameRate) {
  // The header is written once, at construction, before any cue.
  WriteLine(QStringLiteral("WEBVTT"));
  WriteLine(QString());
}

void TWriteVtt::WriteCue(int number, const SubtitleCue& cue) {
  WriteLine(QString::number(number));
  WriteLine(FormatVttTime(std::int32_t(cue.startFrame), FrameRate()) + QStringLiteral(" --> ") +
            FormatVttTime(std::int32_t(cue.endFrame), FrameRate()));
  // An empty line would end the cue early; a line with only spaces would
  // show as an empty row.
  for (const QString& line : {cue.line1, cue.line2})
    if (!line.trimmed().isEmpty()) WriteLine(EscapeVttText(line));
  WriteLine(QString());
}

}  // namespace tavrin

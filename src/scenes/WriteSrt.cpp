#include "scenes/WriteSrt.h"

#include "avi/DisplayFormats.h"
#include "base/Paths.h"

namespace tavrin {

TWriteSrt::TWriteSrt(const QString& videoPath, double frameRate)
    : TwriteFile(ChangeFileExt(videoPath, QStringLiteral(".srt"))), frameRate_(frameRate) {}

void TWriteSrt::Event(std::uint32_t frame, const QString& line1, const QString& line2) {
  if (pending_) {
    ++counter_;
    WriteLine(QString::number(counter_));
    WriteLine(FormatSrtTime(std::int32_t(pendingStart_), frameRate_) + QStringLiteral(" --> ") +
              FormatSrtTime(std::int32_t(frame), frameRate_));
    WriteLine(pendingLine1_);
    WriteLine(pendingLine2_);
    WriteLine(QString());
  }
  pending_ = !line1.isEmpty() || !line2.isEmpty();
  if (!pending_) return;
  const QString blank = QStringLiteral(" ");
  pendingStart_ = frame;
  pendingLine1_ = line1.isEmpty() ? blank : line1;
  pendingLine2_ = line2.isEmpty() ? blank : line2;
}

}  // namespace tavrin

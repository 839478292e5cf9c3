#pragma once
// The RIFF structure report: every chunk of an AVI file with its identifier
// and size, the main header, stream headers, formats, DV info and index
// headers decoded field by field, INFO texts, and warnings for trailing
// garbage, chunk sizes past the end of the file and a file that ends early.
// The lines are tag markup (bold, colours, italics) for the report window.
#include "base/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tavrin {
class ByteSource;

struct RiffReportHooks {
  // Called once per chunk visited: lets a window process its events.
  std::function<void()> yield;
  // Asked after each yield; true stops the walk ("Canceled by user").
  std::function<bool()> cancelRequested;
};

struct RiffReport {
  bool FileFound = false;  // false: no lines, nothing to save
  bool Cancelled = false;
  bool ShortRead = false;  // the file ended inside a header or a field block
  QStringList Lines;

  QString Markup() const { return Lines.join(u'\n'); }
};

class RiffReporter {
 public:
  // Throws IoError when the file exists but cannot be opened or read.
  RiffReport Build(const QString& fileName, const RiffReportHooks& hooks = {});
  // The walk over any byte source; `displayName` stands for the file's full name.
  RiffReport Build(ByteSource& source, const QString& displayName, const RiffReportHooks& hooks = {});

  // Fixes the moment shown in the head ("analysed on ... at ..."); the
  // present moment when never set.
  void SetClock(std::function<TDateTime()> now) { now_ = std::move(now); }

 private:
  std::function<TDateTime()> now_;
  // The kind of the last stream header read decides how a format chunk is
  // decoded. It carries over from one report to the next, as the window
  // keeps one reporter for the program's life.
  int lastStreamKind_ = 0;
};

// Where a saved report goes: `chosen` with its extension replaced by ".rtf"
// (rich) or ".txt", whatever the user typed.
QString RiffReportSavePath(const QString& chosen, bool rich);
// Saves the report as RTF or as its visible text (UTF-8, CR LF) and returns
// the path written. Throws IoError on failure.
QString SaveRiffReport(const RiffReport& report, const QString& chosen, bool rich);

}  // namespace tavrin

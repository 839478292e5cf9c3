// The RIFF structure report over arbitrary bytes, then its markup as text.
#include "avi/RiffReport.h"
#include "base/ByteSource.h"
#include "base/Markup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  tavrin::RiffReporter reporter;
  reporter.SetClock([] { return 46000.5; });
  const tavrin::RiffReport report = reporter.Build(source, QStringLiteral("/fuzz/input.avi"));
  (void)tavrin::MarkupToPlainText(report.Markup());
  return 0;
}

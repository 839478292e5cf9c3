// tavrin-cli: the headless front end.
#include "avi/RiffReport.h"
#include "base/IoError.h"
#include "base/Markup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: tavrin-cli --report FILE...\n"
    "  --report FILE   print the RIFF structure report of FILE as plain text\n"
    "  --help          show this help\n";

void PrintErr(const QString& text) { std::fputs(qPrintable(text + u'\n'), stderr); }

int Report(const QString& file) {
  if (!QFileInfo::exists(file)) {
    PrintErr(QStringLiteral("tavrin-cli: %1: no such file").arg(file));
    return kExitFailed;
  }
  try {
    tavrin::RiffReporter reporter;
    const tavrin::RiffReport report = reporter.Build(QFileInfo(file).absoluteFilePath());
    const QByteArray text = tavrin::MarkupToPlainText(report.Markup()).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return kExitDone;
  } catch (const tavrin::IoError& e) {
    PrintErr(QStringLiteral("tavrin-cli: ") + e.Text());
    return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QStringList reports;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return kExitDone;
    }
    if (a == QLatin1String("--report") && i + 1 < args.size()) {
      reports.append(args[++i]);
      continue;
    }
    PrintErr(QStringLiteral("tavrin-cli: unexpected argument '%1'").arg(a));
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (reports.isEmpty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  int status = kExitDone;
  for (const QString& file : reports) status = std::max(status, Report(file));
  return status;
}

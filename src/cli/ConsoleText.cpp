/*
 * Sends text to the console as UTF-8 bytes through fwrite: stdout gets it unchanged, stderr gets
 * the "tavrin-cli: " prefix and a newline, and a stage failure prints its report there.
 */
#include "cli/ConsoleText.h"

#include "media/Filter.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace tavrin::cli {

void PrintOut(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void PrintErr(const QString& text) {
  const QByteArray bytes = (QStringLiteral("tavrin-cli: ") + text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void PrintFailure(const media::StageFailure& failure) {
  PrintErr(failure.Report());
}

}  // namespace tavrin::cli

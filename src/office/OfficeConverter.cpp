#include "office/OfficeConverter.h"

#include "base/IoError.h"
#include "base/Paths.h"
#include "office/OdfPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavrin {
namespace {

// A first run builds its profile, which takes a few seconds; a converter
// that hangs is given up on after this.
constexpr int kTimeoutMs = 180'000;

QString ConverterProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

struct Target {
  const char* sourceSuffix;
  const char* filter;  // the converter's output filter
  const char* suffix;
};

Target TargetOf(OfficeFormat format) {
  switch (format) {
    case OfficeFormat::Xls:
      return {".ods", "xls:MS Excel 97", ".xls"};
    case OfficeFormat::Doc:
      return {".odt", "doc:MS Word 97", ".doc"};
  }
  return {};
}

}  // namespace

OfficeUnavailable::OfficeUnavailable()
    : std::runtime_error("LibreOffice (soffice) is not installed: it converts the documents to this format") {}

bool OfficeConverterAvailable() { return !ConverterProgram().isEmpty(); }

void SaveConverted(const OdfPackage& document, OfficeFormat format, const QString& destination) {
  const QString program = ConverterProgram();
  if (program.isEmpty()) throw OfficeUnavailable();
  const Target target = TargetOf(format);

  // The document and the converter's output stay beside the destination, so
  // that the result is renamed into place rather than copied.
  QTemporaryDir work(ExtractFilePath(QFileInfo(destination).absoluteFilePath()) + QStringLiteral(".tavrin-XXXXXX"));
  if (!work.isValid()) throw IoError(destination, work.errorString());
  QTemporaryDir profile;
  if (!profile.isValid()) throw IoError(destination, profile.errorString());

  const QString source = work.filePath(QStringLiteral("document") + QLatin1String(target.sourceSuffix));
  document.WriteTo(source);
  const QString outFolder = work.filePath(QStringLiteral("out"));
  if (!QDir().mkdir(outFolder)) throw IoError(destination, QStringLiteral("cannot make a working folder"));

  QProcess converter;
  converter.setProcessChannelMode(QProcess::MergedChannels);
  converter.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
                            QLatin1String(target.filter), QStringLiteral("--outdir"), outFolder, source});
  if (!converter.waitForStarted()) throw IoError(destination, converter.errorString());
  if (!converter.waitForFinished(kTimeoutMs)) {
    converter.kill();
    converter.waitForFinished();
    throw IoError(destination, QStringLiteral("LibreOffice did not finish the conversion"));
  }
  const QString converted = outFolder + QStringLiteral("/document") + QLatin1String(target.suffix);
  // The converter reports success even when it wrote nothing; its output is
  // what counts.
  if (QFileInfo(converted).size() <= 0) {
    const QString said = QString::fromLocal8Bit(converter.readAll()).trimmed();
    throw IoError(destination, QStringLiteral("LibreOffice could not convert the document") +
                                   (said.isEmpty() ? QString() : QStringLiteral(" (") + said + u')'));
  }
  // rename(2) replaces a document of that name in one step.
  if (std::rename(QFile::encodeName(converted).constData(), QFile::encodeName(destination).constData()) != 0)
    throw IoError(destination, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace tavrin

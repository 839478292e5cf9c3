#pragma once
// Independent readers of the office documents: LibreOffice's converter (with
// a profile folder of its own, so that it runs beside an open LibreOffice)
// and Python's zipfile.
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace tavrin::test {

// Converts every file with one converter run (each run costs seconds) and
// gives the converted files: outDir/<base name>.<extension of filter>.
inline QStringList ConvertWithLibreOffice(const QStringList& files, const QString& filter, const QString& outDir) {
  QTemporaryDir profile;
  QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), outDir};
  args += files;
  const ProcessResult r = RunProgram(QStringLiteral("soffice"), args);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString extension = filter.section(u':', 0, 0);
  QStringList converted;
  for (const QString& file : files)
    converted += QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
  return converted;
}

// Rows of a CSV text (comma, double quotes, UTF-8); trailing empty fields
// are kept as the writer wrote them.
inline std::vector<QStringList> ParseCsv(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      row += field;
      field.clear();
    } else if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      row += field;
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  if (!field.isEmpty() || !row.isEmpty()) {
    row += field;
    rows.push_back(row);
  }
  return rows;
}

// Runs a Python script with arguments; its standard output.
inline QByteArray Python(const char* script, const QStringList& args) {
  const ProcessResult r = RunProgram(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return r.out;
}

// The entries of a zip file in their order, read by Python's zipfile (which
// also checks every entry's CRC): name and whether it was stored.
struct ZipEntry {
  QString name;
  bool stored;
};
inline std::vector<ZipEntry> ZipEntries(const QString& path) {
  const QByteArray out = Python(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist(): print(i.filename, int(i.compress_type == zipfile.ZIP_STORED))\n",
      {path});
  std::vector<ZipEntry> entries;
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty()) continue;
    const qsizetype space = line.lastIndexOf(' ');
    entries.push_back({QString::fromUtf8(line.left(space)), line.mid(space + 1) == "1"});
  }
  return entries;
}

inline QByteArray ZipRead(const QString& path, const QString& name) {
  return Python(
      "import sys, zipfile\n"
      "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n",
      {path, name});
}

}  // namespace tavrin::test

/*
 * Collects the parts of an OpenDocument package in memory and writes them out as a zip archive.
 * AddXml, AddPicture and AddMeta append entries in the order they are called. WriteTo writes the
 * stored "mimetype" entry first, then the generated manifest, then the entries in that order, each
 * with its own compression choice. Save wraps WriteTo in a PendingFile, so the destination is
 * reached only through Commit.
 */
#include "office/OdfPackage.h"

#include "base/IoError.h"
#include "base/Version.h"
#include "office/OdfXml.h"
#include "base/PendingFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <memory>
#include <zip.h>

namespace tavrin {
namespace {

// The unique_ptr in WriteTo uses this, so any throw before zip_close discards the archive without
// writing its pending entries.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Turns the libzip error code that zip_open reports through its out-parameter, when it returns no
// archive, into text.
QString ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

}  // namespace

OdfPackage::OdfPackage(const char* mimeType) : mimeType_(mimeType) {}

void OdfPackage::AddXml(const QString& name, QByteArray xml) {
  entries_.push_back({name, std::move(xml), "text/xml", true});
}

QString OdfPackage::AddPicture(const QImage& picture) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A null or unencodable picture adds no entry and leaves the counter alone, so the numbers have
  // no gaps: the first picture added is Pictures/picture1.png.
  if (picture.isNull() || !picture.save(&buffer, "PNG")) return QString();
  const QString name = QStringLiteral("Pictures/picture%1.png").arg(++pictures_);
  // PNG data is compressed already; deflating it again only costs time.
  entries_.push_back({name, std::move(png), "image/png", false});
  return name;
}

void OdfPackage::AddMeta(const QString& title) {
  OdfXml xml;
  xml.StartRoot("office:document-meta");
  xml.Start("office:meta");
  xml.Start("meta:generator");
  xml.Text(QString::fromLatin1(kProgramText));
  xml.End();
  xml.Start("dc:title");
  xml.Text(title);
  xml.End();
  // One reading of the clock serves both the creation date and dc:date, so the two always match.
  const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
  xml.Start("meta:creation-date");
  xml.Text(now);
  xml.End();
  xml.Start("dc:date");
  xml.Text(now);
  xml.End();
  AddXml(QStringLiteral("meta.xml"), xml.Finish());
}

QByteArray OdfPackage::Manifest() const {
  OdfXml xml;
  xml.Start("manifest:manifest");
  xml.Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
  xml.Attr("manifest:version", "1.2");
  const auto entry = [&](const QString& path, const char* type) {
    xml.Empty("manifest:file-entry");
    xml.Attr("manifest:full-path", path);
    xml.Attr("manifest:media-type", type);
  };
  entry(QStringLiteral("/"), mimeType_);
  // This comes right after the root file-entry, so the version attribute lands on that entry.
  xml.Attr("manifest:version", "1.2");
  // The mimetype entry and the manifest itself are not listed here.
  for (const Entry& e : entries_) entry(e.name, e.mediaType);
  return xml.Finish();
}

void OdfPackage::WriteTo(const QString& path) const {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) throw IoError(path, ZipErrorText(code));
  const QByteArray mimeType(mimeType_);
  const QByteArray manifest = Manifest();
  const auto add = [&](const QString& name, const QByteArray& data, bool compress) {
    // The buffers outlive the archive's close, which is when libzip reads them.
    zip_source_t* source = zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
    // A null source skips zip_file_add. Either failure frees the source, which no entry owns yet,
    // and throws libzip's last error.
    const zip_int64_t index =
        source ? zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      throw IoError(path, QString::fromLocal8Bit(zip_strerror(archive.get())));
    }
    zip_set_file_compression(archive.get(), zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  };
  add(QStringLiteral("mimetype"), mimeType, false);
  add(QStringLiteral("META-INF/manifest.xml"), manifest, true);
  for (const Entry& e : entries_) add(e.name, e.data, e.compress);
  // On failure the archive is still owned, so the ZipCloser discards it; only success reaches the
  // release.
  if (zip_close(archive.get()) != 0) throw IoError(path, QString::fromLocal8Bit(zip_strerror(archive.get())));
  archive.release();  // zip_close freed it
}

// Commit is reached only when WriteTo returns without throwing.
void OdfPackage::Save(const QString& path) const {
  PendingFile file(path);
  WriteTo(file.TempPath());
  file.Commit();
}

}  // namespace tavrin

#pragma once
// An OpenDocument package: the zip container with "mimetype" stored first
// and uncompressed (so that the type can be read at a fixed offset), the
// manifest, the XML parts and embedded pictures.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class QImage;

namespace tavrin {

inline constexpr const char* kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr const char* kOdtMimeType = "application/vnd.oasis.opendocument.text";

class OdfPackage {
 public:
  explicit OdfPackage(const char* mimeType);

  // content.xml, styles.xml ...; the manifest lists them as text/xml.
  void AddXml(const QString& name, QByteArray xml);
  // Adds the picture as a PNG under "Pictures/" and gives the name the
  // content refers to it by. Empty when the picture cannot be encoded.
  QString AddPicture(const QImage& picture);
  // meta.xml: this program as the generator, `title` and the time now.
  void AddMeta(const QString& title);

  // Writes the package to `path` through a temporary file beside it, so that
  // a failure leaves nothing there. Throws IoError.
  void Save(const QString& path) const;
  // Writes the package to a file that may be left behind on failure (the
  // caller's own temporary file). Throws IoError.
  void WriteTo(const QString& path) const;

 private:
  struct Entry {
    QString name;
    QByteArray data;
    const char* mediaType;
    bool compress;
  };
  QByteArray Manifest() const;

  const char* mimeType_;
  std::vector<Entry> entries_;
  int pictures_ = 0;
};

}  // namespace tavrin

#pragma once
// The line writer under the subtitle and scene text exports: 8-bit text in
// the locale's encoding (UTF-8), CR LF after every line, each line handed to
// the system as it is written.
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

class QFile;

namespace tavrin {

class TwriteFile {
 public:
  // Removes a file of that path and makes a new one; throws IoError when it
  // cannot (a folder that cannot be written, or a file that came back in
  // between).
  explicit TwriteFile(const QString& path);
  // Closes quietly; use Close to learn about write errors.
  virtual ~TwriteFile();
  TwriteFile(const TwriteFile&) = delete;
  TwriteFile& operator=(const TwriteFile&) = delete;

  // The text and CR LF. Never throws: after a failed write the writer
  // drops every later line and Close reports the failure. Line breaks
  // inside the text are written as spaces, so that one call is one line.
  void WriteLine(QStringView text);

  // Closes the file. Throws IoError when a line could not be written; the
  // incomplete file is then removed. Later calls do nothing.
  virtual void Close();

  const QString& Path() const { return path_; }

 protected:
  bool IsClosed() const { return !file_; }

 private:
  QString path_;
  std::unique_ptr<QFile> file_;
  std::optional<QString> error_;
};

}  // namespace tavrin

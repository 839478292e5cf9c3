#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

// Text files as the program reads and writes them. Reading goes by the
// byte-order mark: UTF-16 LE or BE, UTF-8; without one, UTF-8 when the bytes
// are valid UTF-8, else Windows-1252 (files made on Windows). Writing is
// either the locale's 8-bit text (UTF-8 on Linux) or UTF-16 LE with a
// byte-order mark, with CR LF after every line. I/O failures throw IoError.
namespace tavrin {

enum class TextEncoding {
  Local8Bit,  // no byte-order mark
  Utf16LE,    // byte-order mark FF FE first
};

// Decodes file bytes as described above; bytes the chosen encoding cannot
// read become U+FFFD.
QString DecodeText(const QByteArray& bytes);

// Splits at CR LF, LF or CR. A line end at the very end makes no empty last
// line, so "a\r\nb\r\n" and "a\r\nb" both give two lines.
QStringList SplitLines(QStringView text);

// The whole file decoded; throws IoError when it cannot be opened or read.
QString ReadTextFile(const QString& path);
QStringList ReadTextLines(const QString& path);

// Writes a text file line by line, straight into the named file (created or
// emptied). Close reports the errors of the last writes; a writer destroyed
// without Close (an exception on the way) closes quietly.
class TextFileWriter {
 public:
  // Throws IoError when the file cannot be created.
  TextFileWriter(const QString& path, TextEncoding encoding);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // The line as it is, then CR LF. Throws IoError on a write error.
  void WriteLine(QStringView line);
  // Throws IoError when the data cannot be written out.
  void Close();

 private:
  void Write(const QByteArray& bytes);

  QString path_;
  TextEncoding encoding_;
  std::unique_ptr<QFile> file_;
  QByteArray buffer_;
};

// Writes every line followed by CR LF; throws IoError.
void WriteTextFile(const QString& path, const QStringList& lines, TextEncoding encoding);

}  // namespace tavrin

/*
 * Turns file bytes into text by byte-order mark first, then by a UTF-8 validity check, with
 * Windows-1252 as the last choice, and splits text at any of the three line ends. Reading loads
 * the whole file before decoding, so a read error throws before any text is returned.
 * TextFileWriter opens and empties the file at once, writes the UTF-16 LE mark first when asked,
 * and encodes each line into one reused buffer. WriteTextFile runs a writer over a list and closes
 * it.
 */
#include "base/TextFile.h"

#include "base/IoError.h"

#include <QFile>
#include <cstdint>

namespace tavrin {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same value, as Windows itself decodes them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

QString DecodeWindows1252(const std::uint8_t* p, qsizetype n) {
  QString text(n, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  // Bytes below 0x80 and from 0xA0 on keep their value as the code point; only 0x80..0x9F go
  // through the table, at index p[i] - 0x80.
  for (qsizetype i = 0; i < n; ++i) out[i] = p[i] >= 0x80 && p[i] <= 0x9F ? kWindows1252High[p[i] - 0x80] : p[i];
  return text;
}

QString DecodeUtf16(const std::uint8_t* p, qsizetype n, bool littleEndian) {
  const qsizetype units = n / 2;
  // An odd byte count gets one more unit for the last byte: 5 bytes give 2 units plus U+FFFD.
  // Surrogate pairs are copied unit by unit as they stand.
  QString text(units + n % 2, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < units; ++i) {
    const std::uint8_t lo = p[2 * i + (littleEndian ? 0 : 1)];
    const std::uint8_t hi = p[2 * i + (littleEndian ? 1 : 0)];
    out[i] = char16_t(lo | hi << 8);
  }
  if (n % 2) out[units] = kReplacement;  // a lone last byte
  return text;
}

// Well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::uint8_t* p, qsizetype n) {
  qsizetype i = 0;
  while (i < n) {
    const std::uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int trail;
    std::uint8_t low = 0x80, high = 0xBF;  // range of the first trail byte
    if (b >= 0xC2 && b <= 0xDF) {
      trail = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      trail = 2;
      if (b == 0xE0) low = 0xA0;   // overlong
      if (b == 0xED) high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      trail = 3;
      if (b == 0xF0) low = 0x90;   // overlong
      if (b == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // n - i counts the lead byte too, so fewer than `trail` bytes after it rejects the text; this
    // also keeps the reads below inside the buffer.
    if (n - i <= trail) return false;
    if (p[i + 1] < low || p[i + 1] > high) return false;
    // Only the first trail byte has a narrowed range; the others just need the 10xxxxxx form.
    for (int k = 2; k <= trail; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += trail + 1;
  }
  return true;
}

bool StartsWith(const QByteArray& bytes, std::initializer_list<std::uint8_t> mark) {
  if (bytes.size() < qsizetype(mark.size())) return false;
  qsizetype i = 0;
  for (const std::uint8_t b : mark)
    if (std::uint8_t(bytes[i++]) != b) return false;
  return true;
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  const qsizetype n = bytes.size();
  // The marks are tried before the validity check and their bytes are left out of the text, so a
  // marked file is read in the marked encoding even when its bytes are bad.
  if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(p + 2, n - 2, true);
  if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(p + 2, n - 2, false);
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  // Pure ASCII and empty input pass this check, so they are read as UTF-8.
  if (IsValidUtf8(p, n)) return QString::fromUtf8(QByteArrayView(bytes));
  return DecodeWindows1252(p, n);
}

QStringList SplitLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start).toString());
    // A CR directly followed by LF ends one line, not two; "a\n\nb" still gives an empty middle
    // line.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start).toString());
  return lines;
}

QString ReadTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw IoError(path, file.errorString());
  const QByteArray bytes = file.readAll();
  // A failure inside readAll shows only through error(), so it is checked after reading.
  if (file.error() != QFileDevice::NoError) throw IoError(path, file.errorString());
  return DecodeText(bytes);
}

QStringList ReadTextLines(const QString& path) { return SplitLines(ReadTextFile(path)); }

TextFileWriter::TextFileWriter(const QString& path, TextEncoding encoding)
    : path_(path), encoding_(encoding), file_(std::make_unique<QFile>(path)) {
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) throw IoError(path_, file_->errorString());
  // The mark is written at construction, so even a file with no lines holds these two bytes.
  if (encoding_ == TextEncoding::Utf16LE) Write(QByteArray("\xFF\xFE", 2));
}

TextFileWriter::~TextFileWriter() = default;  // QFile closes itself

void TextFileWriter::WriteLine(QStringView line) {
  // buffer_ is kept between calls so its capacity is reused from line to line.
  buffer_.clear();
  if (encoding_ == TextEncoding::Local8Bit) {
    // Qt takes the locale's 8-bit encoding on Linux to be UTF-8.
    buffer_ = line.toLocal8Bit();
    buffer_ += "\r\n";
  } else {
    buffer_.reserve(2 * (line.size() + 2));
    // Low byte first, unit by unit, so characters outside the BMP go out as their surrogate pairs.
    const auto append = [this](char16_t u) {
      buffer_ += char(u & 0xFF);
      buffer_ += char(u >> 8);
    };
    for (const QChar c : line) append(c.unicode());
    append(u'\r');
    append(u'\n');
  }
  Write(buffer_);
}

void TextFileWriter::Write(const QByteArray& bytes) {
  if (!file_->isOpen()) throw IoError(path_, QStringLiteral("the file is already closed"));
  if (file_->write(bytes) != bytes.size()) throw IoError(path_, file_->errorString());
}

void TextFileWriter::Close() {
  if (!file_->isOpen()) return;
  const bool flushed = file_->flush();
  // The message is taken before close, so a failed flush is reported with its own text.
  const QString flushError = file_->errorString();
  file_->close();
  if (!flushed) throw IoError(path_, flushError);
  if (file_->error() != QFileDevice::NoError) throw IoError(path_, file_->errorString());
}

void WriteTextFile(const QString& path, const QStringList& lines, TextEncoding encoding) {
  TextFileWriter writer(path, encoding);
  for (const QString& line : lines) writer.WriteLine(line);
  writer.Close();
}

}  // namespace tavrin

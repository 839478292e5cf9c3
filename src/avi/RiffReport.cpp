/*
 * Builds the RIFF structure report as lines of tag markup and saves it as RTF or plain text.
 * RiffReporter::Build writes a fixed head, then runs a Walk over the file through a RiffCursor,
 * one top-level chunk at a time. Visit reads each chunk header, reports lengths past the end of
 * the file, descends into RIFF and LIST chunks through VisitList, and hands other chunks to
 * FieldBlock, which decodes stream headers, the main header, stream formats, index headers and
 * texts whose id starts with 'I'. The kind of the last stream header is kept in the reporter's
 * lastStreamKind_, which the Walk holds by reference; it decides how the next strf chunk is
 * decoded. The Walk's cancel and short-read flags are copied into the report, and Build closes the
 * report with matching lines.
 */
#include "avi/RiffReport.h"

#include "avi/DvContainers.h"
#include "avi/RiffCursor.h"
#include "base/ByteSource.h"
#include "base/DateFormat.h"
#include "base/IoError.h"
#include "base/Markup.h"
#include "base/Paths.h"
#include "base/RtfWriter.h"
#include "base/TextFile.h"
#include "base/Version.h"

#include <QFile>
#include <QFileInfo>

namespace tavrin {
namespace {

using namespace avi;

// Banners are centred in this many characters, and the report's full rule lines are this many
// dashes long.
constexpr int kBannerWidth = 50;
// INFO texts longer than this are shown cut: a report line is no place for
// megabytes of a damaged chunk.
constexpr std::int64_t kMaxInfoText = 65536;

// These values index kKinds in StreamHeader, so their order must match that table.
enum StreamKind { kVideo = 0, kAudio = 1, kInterleaved = 2, kUnknown = 3 };

// Zero-padded to at least `digits` upper-case hex digits, e.g. Hex(255, 8) gives "000000FF"; a
// wider value is not cut.
QString Hex(std::uint64_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString Dec(std::uint64_t value) { return QString::number(value); }
QString SDec(std::int64_t value) { return QString::number(value); }

// Replaces each UTF-16 unit below 32 with a space, so bytes from the file can never break or tab a
// report line.
void BlankControls(QString& text) {
  for (QChar& c : text)
    if (c.unicode() < 32) c = u' ';
}

// A text chunk's bytes as 8-bit text, control characters as spaces.
QString Printable(const QByteArray& bytes) {
  QString text = DecodeText(bytes);
  BlankControls(text);
  return text;
}

// Always four characters, one per byte, so the columns stay in place.
QString FourCCText(const std::uint8_t* bytes) {
  // fromLatin1 maps each byte to exactly one character, so even a zero byte keeps its column
  // before it is blanked.
  QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), 4);
  BlankControls(text);
  return text;
}

// The FourCC as report text: bytes of a file never open a tag.
QString ShownFourCC(const std::uint8_t* bytes) { return EscapeMarkup(FourCCText(bytes)); }

// `prefix` is markup and counts as it is written; `text` is shown as it is
// (a file name may hold a "<") and counts by its visible characters.
QString Banner(const QString& prefix, QChar fill, const QString& text) {
  // Example: with an empty prefix and the 17-character title "Start of an Index", (50 - 0 - 17) /
  // 2 = 16 fill characters go on each side; the odd remainder is dropped, and a text longer than
  // the width gets no fill.
  const int n = (kBannerWidth - int(prefix.size()) - int(text.size())) / 2;
  const QString pad = n > 0 ? QString(n, fill) : QString();
  return QStringLiteral("<B><COLOR Blue>") + prefix + pad + EscapeMarkup(text) + pad + QStringLiteral("</COLOR></B>");
}

// One pass over one source's chunk tree; it writes into the report's lines and the reporter's
// stream kind by reference, so it must not outlive Build.
class Walk {
 public:
  Walk(ByteSource& source, const RiffReportHooks& hooks, int& lastStreamKind, QStringList& lines)
      : source_(source), cur_(source), hooks_(hooks), lastStreamKind_(lastStreamKind), lines_(lines) {}

  // Each pass accounts for one top-level chunk, header included, until the file's size is used up.
  // Example: a 1008-byte file holding one RIFF chunk of declared size 1000 ends after a single
  // pass.
  void Run() {
    std::int64_t remaining = cur_.FileSize();
    while (remaining > 0 && !cancelled) {
      const std::int64_t used = Visit(0, true);
      // Both non-RIFF cases return 8 to end the walk; a top-level RIFF chunk of size 0 also
      // returns 8 and so ends it too.
      if (shortRead || used == 8) break;
      remaining -= used;
    }
  }

  // Public so that Build can copy both flags into the report after Run.
  bool cancelled = false;
  bool shortRead = false;

 private:
  // A line of the chunk walk: control characters become spaces.
  void Line(QString text) {
    BlankControls(text);
    lines_.append(text);
  }
  void Field(const QString& indent, const char* label, const QString& value) {
    Line(indent + QLatin1String(label) + value);
  }
  void Opening(const QString& indent, const QString& title) {
    lines_.append(QString());
    lines_.append(Banner(indent, u'-', title));
  }
  void Closing(const QString& indent, const QString& title) {
    lines_.append(Banner(indent, u'-', title));
    lines_.append(QString());
  }
  // The short read is recorded on the Walk: every loop checks the flag and stops, and the decoders
  // return without their closing lines.
  bool Read(void* buffer, std::int64_t count) {
    if (cur_.Read(buffer, count)) return true;
    shortRead = true;
    return false;
  }

  // Returns the bytes the chunk accounts for, header included (0 when
  // nothing was read).
  std::int64_t Visit(int depth, bool topLevel) {
    // The hooks run before every chunk, nested ones included; cancellation is asked after the
    // yield, so a window can set it while processing its events.
    if (hooks_.yield) hooks_.yield();
    if (hooks_.cancelRequested && hooks_.cancelRequested()) cancelled = true;
    if (cancelled) return 0;

    const std::int64_t start = cur_.Position();
    std::uint8_t head[8];
    if (!Read(head, 4) || !Read(head + 4, 4)) return 0;
    const FourCC id = Le32(head);
    const std::uint32_t declared = Le32(head + 4);
    const QString indent(4 * depth, u' ');

    // Only a file whose very first chunk is not RIFF is sniffed; SniffDvContainer reads the source
    // itself, and the cursor keeps its own position.
    if (topLevel && id != kRiff && start == 0) {
      // Raw DV, a MOV or an MKV the program reads: no chunk at all, and
      // calling the whole file garbage would say it is damaged.
      const AviContainer kind = SniffDvContainer(source_);
      const QString what = kind == AviContainer::None ? QString()
                           : kind == AviContainer::RawDv
                               ? QStringLiteral(" (it holds raw DV)")
                               : QStringLiteral(" (it is a %1 file)").arg(ContainerName(kind));
      Line(QStringLiteral("<COLOR Red>>>> This file is not a RIFF file%1: it has no chunk to report</COLOR>").arg(what));
      return 8;
    }
    // Any later top-level chunk that is not RIFF is reported as garbage, counted in hex from its
    // start to the end of the file.
    if (topLevel && id != kRiff) {
      Line(QStringLiteral("<COLOR Red>>>>") +
           QStringLiteral(" There are %1 bytes of garbage at the end of the file")
               .arg(Hex(std::uint64_t(cur_.FileSize() - start), 8)) +
           QStringLiteral("</COLOR>"));
      return 8;
    }
    const QString idText = FourCCText(head);
    // Chunks with these three ids get no line of their own, but they are still sized and passed
    // over like any other chunk.
    if (idText != QLatin1String("01wb") && idText != QLatin1String("00dc") && idText != QLatin1String("00db"))
      Line(indent + EscapeMarkup(idText) + QStringLiteral("  ") + Hex(declared, 8));

    // An odd size has a pad byte, so a declared 0x11 counts 0x12. Example of the cut: a declared
    // 0x2000 with 0x100 bytes left prints "00002000 instead of 00000100", and the walk goes on
    // with 0x100.
    std::int64_t size = std::int64_t(declared) + (declared & 1);
    const std::int64_t payload = cur_.Position();
    const std::int64_t left = cur_.BytesLeft();
    if (size > left) {
      Line(QStringLiteral("<COLOR Red>") + indent + QStringLiteral(">>> Bad chunk length:"));
      Line(indent + QStringLiteral(">>> ") +
           QStringLiteral("%1 instead of %2").arg(Hex(std::uint64_t(size), 8), Hex(std::uint64_t(left), 8)) +
           QStringLiteral("</COLOR>"));
      size = left;
    }
    // The count includes the 8-byte header; a zero-size chunk reads nothing more, so the next
    // chunk starts right after the header.
    const std::int64_t used = size + 8;
    if (size == 0) return used;

    // A list deeper than kMaxListDepth falls to FieldBlock, where neither RIFF nor LIST matches
    // any branch, so it is skipped whole.
    if ((id == kRiff || id == kList) && depth < kMaxListDepth) {
      VisitList(depth, indent, payload, size);
      return used;
    }
    FieldBlock(id, idText, indent, size);
    // The decoders read only a prefix of their chunk, so the cursor is moved to the chunk's end;
    // after a short read it is left alone, since every loop stops anyway.
    if (!shortRead) cur_.Seek(payload + size);
    return used;
  }

  // Shows the list type, then visits its children. A movi list is never descended, and neither is
  // a list with fewer than 8 bytes after its type; both are skipped whole.
  void VisitList(int depth, const QString& indent, std::int64_t payload, std::int64_t size) {
    std::uint8_t type[4];
    if (!Read(type, 4)) return;
    std::int64_t left = size - 4;
    Line(indent + ShownFourCC(type));
    if (Le32(type) == kMovi || left < 8) {
      cur_.Seek(payload + size);
      return;
    }
    while (!cancelled && !shortRead) {
      const std::int64_t child = Visit(depth + 1, false);
      // The child's size is cut to the file, not to this list, so it can overrun the list; the
      // walk then goes on from the child's end.
      if (child > left) return;
      left -= child;
      // Seven bytes or fewer cannot hold another chunk header, so they are skipped by jumping to
      // the list's end.
      if (left <= 7) {
        cur_.Seek(payload + size);
        return;
      }
    }
  }

  // Each chunk is matched to at most one decoder; a chunk that matches none reads nothing and is
  // only listed with its size.
  void FieldBlock(FourCC id, const QString& idText, const QString& indent, std::int64_t size) {
    if (id == kStrh) return StreamHeader(indent);
    if (id == kAvih) return MainHeader(indent);
    if (id == kStrf) return StreamFormat(indent, size);
    if (id == kIndx || idText.startsWith(QLatin1String("ix"))) return IndexHeader(indent);
    // The low byte of the little-endian id is its first character, so this matches any id that
    // starts with 'I', such as INAM or ISFT.
    if ((id & 0xFF) == 'I') return InfoText(indent, size);
  }

  void StreamHeader(const QString& indent) {
    std::uint8_t h[56];
    if (!Read(h, sizeof h)) return;
    const FourCC type = Le32(h);
    // A type other than vids, auds or iavs becomes kUnknown, and StreamFormat then decodes no strf
    // that follows it.
    lastStreamKind_ = type == kVids ? kVideo : type == kAuds ? kAudio : type == kIavs ? kInterleaved : kUnknown;
    static const char* const kKinds[] = {"(Video)", "(Audio)", "(Interleaved)", "(Unknown)"};
    lines_.append(QString());
    lines_.append(Banner(indent, u'-', QLatin1String(kKinds[lastStreamKind_])));
    lines_.append(Banner(indent, u'-', QStringLiteral("Start of AVI Stream Header")));
    Field(indent, "FourccType = ", ShownFourCC(h));
    Field(indent, "FourccHandler = ", ShownFourCC(h + 4));
    Field(indent, "Flags = ", Hex(Le32(h + 8), 8));
    Field(indent, "Priority = ", Dec(Le16(h + 12)));
    Field(indent, "Language = ", Hex(Le16(h + 14), 4));
    Field(indent, "InitialFrames = ", Dec(Le32(h + 16)));
    Field(indent, "Scale = ", Dec(Le32(h + 20)));
    Field(indent, "Rate = ", Dec(Le32(h + 24)));
    Field(indent, "Start = ", Dec(Le32(h + 28)));
    Field(indent, "Length = ", Dec(Le32(h + 32)));
    Field(indent, "SuggestedBufferSize = ", Dec(Le32(h + 36)));
    Field(indent, "Quality = ", Hex(Le32(h + 40), 8));
    Field(indent, "SampleSize = ", Dec(Le32(h + 44)));
    // The rcFrame fields are signed 16-bit values, so 0xFFFF shows as -1.
    Field(indent, "rcFrame.Left = ", SDec(std::int16_t(Le16(h + 48))));
    Field(indent, "rcFrame.Top = ", SDec(std::int16_t(Le16(h + 50))));
    Field(indent, "rcFrame.Right = ", SDec(std::int16_t(Le16(h + 52))));
    Field(indent, "rcFrame.Bottom = ", SDec(std::int16_t(Le16(h + 54))));
    Closing(indent, QStringLiteral("End of AVI Stream Header"));
  }

  void MainHeader(const QString& indent) {
    // The opening banner comes before the read, so a short read leaves it with no fields under it.
    Opening(indent, QStringLiteral(" Start of AVI Main Header "));
    std::uint8_t h[56];
    if (!Read(h, sizeof h)) return;
    static const char* const kLabels[] = {"MicroSecPerFrame = ", "MaxBytesPerSec = ", "PaddingGranularity = ",
                                          "Flags = ",          "TotalFrames = ",    "InitialFrames = ",
                                          "Streams = ",        "SuggestedBufferSize = ", "Width = ",
                                          "Height = ",         "Reserved0 = ",      "Reserved1 = ",
                                          "Reserved2 = ",      "Reserved3 = "};
    for (int i = 0; i < 14; ++i) {
      const std::uint32_t v = Le32(h + 4 * i);
      // Flags (index 3) and the four reserved words (10 to 13) are shown in hex; all the others
      // are shown in decimal.
      const bool hex = i == 3 || i >= 10;
      Field(indent, kLabels[i], hex ? Hex(v, 8) : Dec(v));
    }
    Closing(indent, QStringLiteral(" End of Main Header "));
  }

  // Eight 32-bit words, all shown in hex; the callers write the banners around them.
  void DvInfo(const QString& indent) {
    std::uint8_t d[32];
    if (!Read(d, sizeof d)) return;
    static const char* const kLabels[] = {"DVAAuxSrc = ",  "DVAAuxCtl = ", "DVAAuxSrc1 = ",  "DVAAuxCtl1 = ",
                                          "DVVAuxSrc = ",  "DVVAuxCtl = ", "DVReserved0 = ", "DVReserved1 = "};
    for (int i = 0; i < 8; ++i) Field(indent, kLabels[i], Hex(Le32(d + 4 * i), 8));
  }

  void StreamFormat(const QString& indent, std::int64_t size) {
    switch (lastStreamKind_) {
      case kVideo: {
        Opening(indent, QStringLiteral("Start of Stream Format Header"));
        std::uint8_t b[40];
        if (!Read(b, sizeof b)) return;
        Field(indent, "biSize = ", Dec(Le32(b)));
        Field(indent, "biWidth = ", SDec(std::int32_t(Le32(b + 4))));
        Field(indent, "biHeight = ", SDec(std::int32_t(Le32(b + 8))));
        Field(indent, "biPlanes = ", Dec(Le16(b + 12)));
        Field(indent, "biBitCount = ", Dec(Le16(b + 14)));
        Field(indent, "biCompression = ", ShownFourCC(b + 16));
        Field(indent, "biSizeImage = ", Dec(Le32(b + 20)));
        Field(indent, "biXPelsPerMeter = ", SDec(std::int32_t(Le32(b + 24))));
        Field(indent, "biYPelsPerMeter = ", SDec(std::int32_t(Le32(b + 28))));
        Field(indent, "biClrUsed = ", Dec(Le32(b + 32)));
        Field(indent, "biClrImportant = ", Dec(Le32(b + 36)));
        const QString codec = FourCCText(b + 16).toLower();
        // The DV block after the 40-byte bitmap header is decoded only when 32 more bytes remain
        // and the codec, in lower case, is one of these. Example: a 72-byte strf leaves 72 - 40 =
        // 32, so the block is shown.
        if (size - 40 >= 32 && (codec == QLatin1String("dvsd") || codec == QLatin1String("dsvd") ||
                                codec == QLatin1String("csvd"))) {
          lines_.append(Banner(indent, u'-', QStringLiteral("Start of DVInfo")));
          DvInfo(indent);
          if (shortRead) return;
          lines_.append(Banner(indent, u'-', QStringLiteral("End of DVINfo")));
        }
        return Closing(indent, QStringLiteral("End of AVI Stream Format"));
      }
      case kAudio: {
        Opening(indent, QStringLiteral("Start of Stream Format Header"));
        std::uint8_t w[18];
        if (!Read(w, sizeof w)) return;
        Field(indent, "FormatTag = ", Dec(Le16(w)));
        Field(indent, "Channels = ", Dec(Le16(w + 2)));
        Field(indent, "SamplesPerSec = ", Dec(Le32(w + 4)));
        Field(indent, "AvgBytesPerSec = ", Dec(Le32(w + 8)));
        Field(indent, "BlockAlign = ", Dec(Le16(w + 12)));
        Field(indent, "BitsPerSample = ", Dec(Le16(w + 14)));
        Field(indent, "cbSize = ", Dec(Le16(w + 16)));
        return Closing(indent, QStringLiteral("End of AVI Stream Format"));
      }
      // An iavs stream's format chunk is the DV block itself, with no bitmap header before it.
      case kInterleaved:
        Opening(indent, QStringLiteral("Start of DVInfo"));
        DvInfo(indent);
        if (shortRead) return;
        return Closing(indent, QStringLiteral("End of DVINfo"));
      default:
        return;
    }
  }

  // Only the 24-byte header of an index is shown, so only those bytes are
  // read: a small file ending soon after its index is not an early end.
  void IndexHeader(const QString& indent) {
    std::uint8_t x[24];
    if (!Read(x, sizeof x)) return;
    // Unlike the other decoders, the banner follows the read, so a short index chunk leaves no
    // empty heading.
    Opening(indent, QStringLiteral("Start of an Index"));
    Field(indent, "wLongsPerEntry = ", Hex(Le16(x), 4));
    Field(indent, "bIndexSubType = ", Dec(x[2]));
    Field(indent, "bIndexType = ", Dec(x[3]));
    Field(indent, "nEntriesInUse = ", Hex(Le32(x + 4), 8));
    Field(indent, "dwChunkId = ", ShownFourCC(x + 8));
    // The 64-bit base offset starts at byte 12 and is read byte by byte, so its alignment does not
    // matter.
    Field(indent, "qwBaseOffset = ", Hex(Le64(x + 12), 16));
    Field(indent, "dwReserved_3 = ", Hex(Le32(x + 20), 8));
    Closing(indent, QStringLiteral("End of Index"));
  }

  // INFO-style texts end with a terminator and padding; the last four bytes
  // of the payload are not shown.
  void InfoText(const QString& indent, std::int64_t size) {
    // Example: a 10-byte chunk shows 6 bytes; a chunk of 4 bytes or fewer shows an empty line; a 1
    // MB chunk shows only the first 65536 bytes.
    const std::int64_t n = std::min(std::max<std::int64_t>(size - 4, 0), kMaxInfoText);
    QByteArray text(qsizetype(n), '\0');
    if (n > 0 && !Read(text.data(), n)) return;
    Line(indent + QStringLiteral("<i><COLOR Green>") + EscapeMarkup(Printable(text)) + QStringLiteral("</COLOR></i>"));
  }

  ByteSource& source_;
  RiffCursor cur_;
  const RiffReportHooks& hooks_;
  int& lastStreamKind_;
  QStringList& lines_;
};

}  // namespace

RiffReport RiffReporter::Build(const QString& fileName, const RiffReportHooks& hooks) {
  // A missing file gives an empty report with FileFound false; any other failure to read is left
  // to the source to throw.
  if (!QFileInfo::exists(fileName)) return {};
  FileSource source(fileName);
  return Build(source, fileName, hooks);
}

RiffReport RiffReporter::Build(ByteSource& source, const QString& displayName, const RiffReportHooks& hooks) {
  RiffReport report;
  // Set for any source, since a source given directly is taken to exist.
  report.FileFound = true;
  QStringList& lines = report.Lines;
  // A clock set with SetClock replaces the present moment, which keeps the head's date and time
  // fixed.
  const TDateTime now = now_ ? now_() : Now();

  // The head's blue bold span opens here and is closed at the end of the head; the banners inside
  // it add their own tags.
  lines.append(QStringLiteral("<COLOR Blue><B>") + QString(kBannerWidth, u'-'));
  lines.append(QString());
  lines.append(Banner({}, u'*',
                      QStringLiteral("  ") + QStringLiteral("Header of the file %1").arg(ExtractFileName(displayName)) +
                          QStringLiteral("  ")));
  lines.append(QString());
  lines.append(Banner({}, u' ',
                      QStringLiteral("analysed on %1 at %2")
                          .arg(FormatDateTime(QStringLiteral("yyyy/mm/d"), now).value_or(QString()),
                               FormatDateTime(QStringLiteral("h:mm:ss"), now).value_or(QString()))));
  lines.append(Banner({}, u' ', QStringLiteral("with ") + QLatin1String(kProgramText)));
  lines.append(QString());
  lines.append(Banner({}, u' ', QStringLiteral("Visit my website:")));
  lines.append(Banner({}, u' ', QLatin1String(kHomePage)));
  lines.append(QString());
  lines.append(Banner({}, u'-', QStringLiteral(" Start of Avi RIFF ")));
  lines.append(QStringLiteral("</B></COLOR>"));

  // The stream kind goes in by reference, so a strf chunk with no strh before it is decoded by the
  // kind left over from the previous report.
  Walk walk(source, hooks, lastStreamKind_, lines);
  walk.Run();
  report.Cancelled = walk.cancelled;
  report.ShortRead = walk.shortRead;

  lines.append(QString());
  if (report.Cancelled) {
    lines.append(Banner({}, u'-', QStringLiteral("Canceled by user")));
    lines.append(QString());
  }
  if (report.ShortRead) {
    // The prefix is markup, and its 14 characters count toward the width, which shifts this
    // banner's centring.
    lines.append(Banner(QStringLiteral("<COLOR Red><B>"), u' ', QStringLiteral("Unexpected end")));
    lines.append(QStringLiteral("</B></COLOR>"));
  }
  lines.append(Banner({}, u'-', QStringLiteral(" End of Header ")));
  lines.append(Banner({}, u' ', displayName));
  lines.append(QString());
  lines.append(QString(kBannerWidth, u'-'));
  return report;
}

QString RiffReportSavePath(const QString& chosen, bool rich) {
  return ChangeFileExt(chosen, rich ? QStringLiteral(".rtf") : QStringLiteral(".txt"));
}

QString SaveRiffReport(const RiffReport& report, const QString& chosen, bool rich) {
  const QString path = RiffReportSavePath(chosen, rich);
  if (!rich) {
    // The plain text is the markup with its tags stripped, split into lines and written with
    // TextEncoding::Local8Bit.
    WriteTextFile(path, SplitLines(MarkupToPlainText(report.Markup())), TextEncoding::Local8Bit);
    return path;
  }
  // The report window shows the text in an 11-pixel Courier New.
  MarkupDefaults defaults;
  defaults.fontName = QStringLiteral("Courier New");
  defaults.fontSize = 8;
  const QByteArray rtf = MarkupToRtf(report.Markup(), defaults);
  QFile file(path);
  // Opening, writing every byte and flushing are each checked; any failure throws IoError with
  // Qt's reason, and a file already opened may be left truncated or partly written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(rtf) != rtf.size() || !file.flush())
    throw IoError(path, file.errorString());
  return path;
}

}  // namespace tavrin

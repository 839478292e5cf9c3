/*
 * Parses --format for the frames listing and the capture report, and holds the text helpers their
 * machine-readable outputs share. CheckFormatOption reuses FramesFormatOf and QcFormatOf, so the
 * accepted words are defined in one place.
 */
#include "cli/ReportFormat.h"

#include "cli/CliArgs.h"
#include "cli/ConsoleText.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace tavrin::cli {

// Without --format the result is tsv; an unknown word gives none.
std::optional<FramesFormat> FramesFormatOf(const CliArgs& args) {
  if (!args.Has("--format")) return FramesFormat::Tsv;
  const QString v = args.Value("--format");
  if (v == u"tsv") return FramesFormat::Tsv;
  if (v == u"csv") return FramesFormat::Csv;
  if (v == u"json") return FramesFormat::Json;
  return std::nullopt;
}

std::optional<QcFormat> QcFormatOf(const CliArgs& args) {
  if (!args.Has("--format")) return QcFormat::Text;
  const QString v = args.Value("--format");
  if (v == u"text") return QcFormat::Text;
  if (v == u"json") return QcFormat::Json;
  return std::nullopt;
}

bool CheckFormatOption(const CliArgs& args) {
  if (!args.Has("--format")) return true;
  const QString v = args.Value("--format");
  // A --format given with neither command is an error, even when its word is valid.
  if (!args.Has("--frames") && !args.Has("--qc")) {
    PrintErr(QStringLiteral("--format goes with --frames or --qc"));
    return false;
  }
  if (args.Has("--frames") && !FramesFormatOf(args)) {
    PrintErr(QStringLiteral("--frames takes the format tsv, csv or json, not '%1'").arg(v));
    return false;
  }
  if (args.Has("--qc") && !QcFormatOf(args)) {
    PrintErr(QStringLiteral("--qc takes the format text or json, not '%1'").arg(v));
    return false;
  }
  return true;
}

QByteArray JsonString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void PutCsvField(const char* text, std::FILE* out) {
  // A field with no comma, quote, CR or LF is written bare. Otherwise it is wrapped in quotes with
  // each quote doubled, so a"b becomes "a""b".
  if (!std::strpbrk(text, ",\"\r\n")) {
    std::fputs(text, out);
    return;
  }
  std::fputc('"', out);
  for (const char* c = text; *c; ++c) {
    if (*c == '"') std::fputc('"', out);
    std::fputc(*c, out);
  }
  std::fputc('"', out);
}

const char* SystemName(bool system525) { return system525 ? "525/60" : "625/50"; }

}  // namespace tavrin::cli

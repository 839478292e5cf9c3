#pragma once
// The --format of the per-frame listing and of the capture report, checked
// before any command runs, and the bits of text the machine-readable forms
// share: JSON strings and RFC 4180 fields.
#include <cstdio>
#include <optional>

class QByteArray;
class QString;

namespace tavrin::cli {

class CliArgs;

enum class FramesFormat { Tsv, Csv, Json };
enum class QcFormat { Text, Json };

// False, with a message, when --format has a value one of the commands given
// does not take, or comes without --frames or --qc.
bool CheckFormatOption(const CliArgs& args);
// The format asked for (the default without --format); none for a value
// the command does not take.
std::optional<FramesFormat> FramesFormatOf(const CliArgs& args);
std::optional<QcFormat> QcFormatOf(const CliArgs& args);

// `text` as a JSON string, quotes included.
QByteArray JsonString(const QString& text);
// `text` as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
void PutCsvField(const char* text, std::FILE* out);

// "525/60" or "625/50" for the DV system of a 525/60 frame or not.
const char* SystemName(bool system525);

}  // namespace tavrin::cli

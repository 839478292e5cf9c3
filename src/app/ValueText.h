#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// How typed values read from texts (command-line words, stored texts) and
// how they are written into script lines.
namespace tavrin::valuetext {

// A signed 32-bit integer: blanks around, an optional sign, then decimal
// digits or "$" / "0x" and hexadecimal digits (up to 32 bits, taken as the
// signed pattern). Nothing for anything else or a decimal out of range.
std::optional<qint32> ParseInteger(QStringView text);

// Trimmed and lower-cased, "true", "vrai", "t" and "v" are true, and so is
// any text that reads as a non-zero integer; everything else is false.
bool ParseBoolean(QStringView text);

// Comma-delimited text: leading blanks and control characters are skipped;
// an item is either in double quotes (a doubled quote inside stands for one)
// or runs to the next comma, blank or control character; blanks after an
// item are skipped and one comma is consumed; a comma that ends the text
// adds an empty last item.
QStringList SplitCommaText(QStringView text);

// Script literals. Texts are quoted with inner single quotes doubled, so the
// line reads back as the same text; numbers always use "." as the decimal
// separator, which is what the script language reads.
QString ScriptString(const QString& text);
QString ScriptBoolean(bool value);  // "True" or "False"
QString ScriptNumber(double value);

}  // namespace tavrin::valuetext

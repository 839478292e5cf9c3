#pragma once
// The names the rename commands give a video: the "%" template language, the
// destinations of "Add datecode", "Add timecode", "Rename" and "Shorten the
// name", and the previews the options window shows. Nothing here renames a
// file (Renaming.h does); the only file-system access is asking whether a
// candidate name is taken.
#include "base/DateTime.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {
struct FormatSettings;
class TaviFichier;
}  // namespace tavrin

namespace tavrin::commands {

// The naming settings, as plain values; the defaults are the program's.
struct NamingSettings {
  QString TemplateRenommer = QStringLiteral("ClipDV%D");
  QString FormatRenommerDatecode = QStringLiteral("MyVideo_%D");
  QString FormatAjouterDatecode = QStringLiteral("ddddd");
  bool DatecodeAvant = false;
  bool TimecodeAvant = false;
  int NumberDigits = 3;
  QString FormatAfficherDatecode = QStringLiteral(" ddddd tt");
};

// The options window's "recommended values" button: the patterns and the
// template it sets, both "before the name" options off, NumberDigits kept.
NamingSettings RecommendedNaming(const NamingSettings& current);

// The "%N" text: at least `digits` digits, leading zeros, as "%.<digits>d".
// Digits are held to 0..255 (no file name is longer), so a wild setting
// cannot ask for gigabytes of zeros.
QString CounterText(std::int32_t counter, int digits);

// The characters that may not stand in a name made from a template ("<", ">",
// '"', "/", "\", "|" become "_", ":" becomes "."); "?" and "*" stay.
QString SubstituteNameCharacters(QString text);

// The template of "Add datecode" and "Add timecode" after their "before the
// name" option.
QString AddDatecodeTemplate(bool before);
QString AddTimecodeTemplate(bool before);

// The full path a template gives `file`: the file's folder, then the
// template with its codes replaced (in the order F N D T C I A U, letter case
// of the code ignored, so a value may itself receive later codes) and ".avi"
// appended (a ".dv", ".dif", ".mov" or ".mkv" file keeps its own extension),
// then the character substitutions. Nothing when "%D" has to be
// formatted and the date pattern cannot format the file's datecode plus its
// display shift; a pattern that is not used is never formatted.
std::optional<QString> ExpandTemplate(const QString& templ, const QString& datePattern, const TaviFichier& file,
                                      std::int32_t counter, int digits, const FormatSettings& settings);

// `path` itself when no file has that name, else the first of its name with
// "_1", "_2", ... before the extension that is free (no leading zeros).
QString NumberedFreeName(const QString& path);

// The destinations of the rename commands. "Add datecode" and "Add
// timecode" are made unique with NumberedFreeName; "Rename" is not (the
// rename work moves an existing file aside). Nothing when the date cannot
// be formatted.
std::optional<QString> AddDatecodeDestination(const TaviFichier& file, const NamingSettings& naming,
                                              std::int32_t counter, const FormatSettings& settings);
std::optional<QString> AddTimecodeDestination(const TaviFichier& file, const NamingSettings& naming,
                                              std::int32_t counter, const FormatSettings& settings);
std::optional<QString> RenameDestination(const TaviFichier& file, const NamingSettings& naming, std::int32_t counter,
                                         const FormatSettings& settings);

// Whether the part after a name's last "_" is one that shortening removes:
// a suffix the conversions and renames add ("type2", "16x9", "pm", ...), a
// bracketed time shift, or a date, time or number (no letter a-z before its
// last character). Case and surrounding blanks are ignored.
bool IsRemovablePart(const QString& part);

// Whether "Shorten the name" would cut anything from `path`'s name.
bool CanShortenName(const QString& path);

// "Shorten the name": the file name with removable "_" parts cut from its
// end, the folder and extension kept, made unique as "_1", "_2", ... Only the
// file name is cut, never the folder, and a name is never cut to nothing
// ("_2005.avi" stays). The file's own path does not count as taken, so a
// name that cannot be shortened comes back unchanged.
QString ShortenName(const QString& path);

// The preview of a template: the codes replaced by sample values ("Video",
// counter 1, `now` in the date pattern, "0.54.32.10", "dvsd", "640x480",
// "48000Hz 16bits stereo", "30s 12fr") and the character substitutions; no
// folder, no ".avi". Nothing when "%D" is used and the pattern cannot format.
std::optional<QString> PreviewTemplate(const QString& templ, const QString& datePattern, int digits, TDateTime now,
                                       const FormatSettings& settings);

// The four previews of the options window; each is empty when it cannot be
// formatted.
struct NamingPreviews {
  QString Rename;
  QString AddDatecode;
  QString AddTimecode;
  QString Display;
};
NamingPreviews PreviewNaming(const NamingSettings& naming, TDateTime now, const FormatSettings& settings);

}  // namespace tavrin::commands

/*
 * Turns naming templates into file names: each "%" code is replaced by a value from the file or
 * from sample data, the date only when "%D" is present, then forbidden characters are swapped.
 * ExpandTemplate builds full destinations from a file; the Add datecode and Add timecode
 * destinations pass it through NumberedFreeName, while Rename does not. ShortenName strips
 * removable "_" parts from the end of a base name and numbers the result. The preview functions
 * run the same replacement on fixed sample values, without a folder or extension.
 */
#include "commands/FileNameTemplates.h"

#include "base/DateFormat.h"
#include "base/FormatSettings.h"
#include "base/Paths.h"
#include "commands/Renaming.h"
#include "files/AviFichier.h"

#include <algorithm>
#include <functional>

namespace tavrin::commands {
namespace {

// The values of the codes, asked for only when the text holds the code: the
// date may be unformattable, and a template without "%D" must still work.
struct CodeValues {
  QString F;
  QString N;
  std::function<std::optional<QString>()> D;
  QString T;
  QString C;
  QString I;
  QString A;
  QString U;
};

// True without calling `value` when the code is absent, so an unformattable date only fails a
// template that uses "%D"; false only when the value is asked for and gives nothing.
bool Replace(QString& text, QLatin1StringView code, const std::function<std::optional<QString>()>& value) {
  if (!text.contains(code, Qt::CaseInsensitive)) return true;
  const std::optional<QString> v = value();
  if (!v) return false;
  text.replace(code, *v, Qt::CaseInsensitive);
  return true;
}

std::optional<QString> ReplaceCodes(QString text, const CodeValues& v) {
  // Wraps a fixed text as a value producer; it refers to a member of `v`, which outlives every
  // call below.
  const auto fixed = [](const QString& s) { return [&s] { return std::optional<QString>(s); }; };
  // Order matters: a value put in by an earlier code is read by the later ones.
  if (!Replace(text, QLatin1StringView("%F"), fixed(v.F))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%N"), fixed(v.N))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%D"), v.D)) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%T"), fixed(v.T))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%C"), fixed(v.C))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%I"), fixed(v.I))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%A"), fixed(v.A))) return std::nullopt;
  if (!Replace(text, QLatin1StringView("%U"), fixed(v.U))) return std::nullopt;
  return SubstituteNameCharacters(std::move(text));
}

const QStringList& RemovableWords() {
  // Parts are compared lowercased and trimmed, so these entries are all lowercase.
  static const QStringList words{"type2", "type1", "in", "ntsc", "pal", "16x9", "4x3", "am", "pm", "dvtype2"};
  return words;
}

// The shortened base name (no folder, no extension); `base` itself when
// nothing can be cut.
QString CutRemovableParts(QString base) {
  for (;;) {
    const qsizetype underscore = base.lastIndexOf(u'_');
    // A cut that would leave no name at all is not made.
    if (underscore <= 0) return base;
    if (!IsRemovablePart(base.mid(underscore + 1))) return base;
    // For example "clip_2005.06.01_pm" loses "pm", then "2005.06.01", and stops at "clip", which
    // has no "_" left.
    base.truncate(underscore);
  }
}

}  // namespace

NamingSettings RecommendedNaming(const NamingSettings& current) {
  NamingSettings n = current;
  n.FormatAjouterDatecode = QStringLiteral("yyyy.mm.dd_hh.nn.ss_am/pm");
  n.FormatAfficherDatecode = QStringLiteral("ddddd tt");
  n.FormatRenommerDatecode = QStringLiteral("yyyymmdd hh.nn.ss");
  n.TemplateRenommer = QStringLiteral("myvideo %D");
  n.DatecodeAvant = false;
  n.TimecodeAvant = false;
  return n;
}

QString CounterText(std::int32_t counter, int digits) {
  // "%.*d" pads with zeros to the precision: counter 7 with 3 digits gives "007", -7 gives "-007",
  // and a counter of 0 with 0 digits gives an empty text.
  return QString::asprintf("%.*d", std::clamp(digits, 0, 255), int(counter));
}

// Applied to the whole expanded text, template characters included, so "12:30" from a date pattern
// becomes "12.30".
QString SubstituteNameCharacters(QString text) {
  for (QChar& c : text) {
    switch (c.unicode()) {
      case u'<':
      case u'>':
      case u'"':
      case u'/':
      case u'\\':
      case u'|':
        c = u'_';
        break;
      case u':':
        c = u'.';
        break;
      default:
        break;
    }
  }
  return text;
}

QString AddDatecodeTemplate(bool before) { return before ? QStringLiteral("%D_%F") : QStringLiteral("%F_%D"); }
QString AddTimecodeTemplate(bool before) { return before ? QStringLiteral("%T_%F") : QStringLiteral("%F_%T"); }

// An AVI ends in ".avi" whatever case its extension had; the other files
// the list takes (raw DV, MOV, MKV) keep their own, which says what they
// hold.
static QString KeptExtension(const QString& path) {
  const QString ext = ExtractFileExt(path);
  // "CLIP.AVI" gives ".avi" and "clip.dv" keeps ".dv".
  return ext.compare(QLatin1String(".avi"), Qt::CaseInsensitive) == 0 ? QStringLiteral(".avi") : ext;
}

std::optional<QString> ExpandTemplate(const QString& templ, const QString& datePattern, const TaviFichier& file,
                                      std::int32_t counter, int digits, const FormatSettings& settings) {
  // The base name drops both folder and extension, so "%F" never brings a folder separator or a
  // second extension into the name.
  const QString base = ChangeFileExt(ExtractFileName(file.FullName), QString());
  const TDateTime date = file.Datecode + file.DisplayShift;
  const CodeValues values{
      .F = base,
      .N = CounterText(counter, digits),
      .D = [&] { return FormatDateTime(datePattern, date, settings); },
      .T = file.TimecodeText,
      .C = file.Codec,
      .I = file.ImageText + file.AspectText,
      .A = file.AudioText,
      .U = file.DurationText,
  };
  // The extension is appended before the replacement, so the character substitutions cover it too.
  const std::optional<QString> text = ReplaceCodes(templ + KeptExtension(file.FullName), values);
  if (!text) return std::nullopt;
  // The folder is prepended after the substitutions, so its separators and any ":" are kept.
  return ExtractFilePath(file.FullName) + *text;
}

QString NumberedFreeName(const QString& path) {
  QString candidate = path;
  // Each candidate is built from the original path, so "a.avi" tries "a_1.avi" then "a_2.avi",
  // never "a_1_2.avi"; the loop runs until a free name is found.
  for (int n = 1; PathTaken(candidate); ++n) {
    candidate = ChangeFileExt(path, QStringLiteral("_%1").arg(n) + ExtractFileExt(path));
  }
  return candidate;
}

std::optional<QString> AddDatecodeDestination(const TaviFichier& file, const NamingSettings& naming,
                                              std::int32_t counter, const FormatSettings& settings) {
  const std::optional<QString> path =
      ExpandTemplate(AddDatecodeTemplate(naming.DatecodeAvant), naming.FormatAjouterDatecode, file, counter,
                     naming.NumberDigits, settings);
  if (!path) return std::nullopt;
  return NumberedFreeName(*path);
}

std::optional<QString> AddTimecodeDestination(const TaviFichier& file, const NamingSettings& naming,
                                              std::int32_t counter, const FormatSettings& settings) {
  const std::optional<QString> path = ExpandTemplate(AddTimecodeTemplate(naming.TimecodeAvant), QString(), file,
                                                     counter, naming.NumberDigits, settings);
  if (!path) return std::nullopt;
  return NumberedFreeName(*path);
}

std::optional<QString> RenameDestination(const TaviFichier& file, const NamingSettings& naming, std::int32_t counter,
                                         const FormatSettings& settings) {
  return ExpandTemplate(naming.TemplateRenommer, naming.FormatRenommerDatecode, file, counter, naming.NumberDigits,
                        settings);
}

bool IsRemovablePart(const QString& part) {
  const QString p = part.trimmed().toLower();
  if (RemovableWords().contains(p)) return true;
  // Any bracketed part goes, whatever it holds.
  if (p.startsWith(u'(') && p.endsWith(u')')) return true;
  // Dates, times and numbers: no letter before the last character ("12h"
  // goes, "scene" stays).
  for (qsizetype i = 0; i + 1 < p.size(); ++i) {
    if (p[i] >= u'a' && p[i] <= u'z') return false;
  }
  return true;
}

bool CanShortenName(const QString& path) {
  const QString base = ChangeFileExt(ExtractFileName(path), QString());
  return CutRemovableParts(base) != base;
}

QString ShortenName(const QString& path) {
  const QString folder = ExtractFilePath(path);
  const QString ext = ExtractFileExt(path);
  const QString shortened = folder + CutRemovableParts(ChangeFileExt(ExtractFileName(path), QString()));
  QString candidate = shortened + ext;
  // Stops as soon as the candidate is the file's own path: "/v/clip_1.avi" cuts to "clip", finds
  // "/v/clip.avi" taken, tries "/v/clip_1.avi", which is itself, and returns it unchanged.
  for (int n = 1; candidate != path && PathTaken(candidate); ++n) {
    candidate = shortened + QStringLiteral("_%1").arg(n) + ext;
  }
  return candidate;
}

std::optional<QString> PreviewTemplate(const QString& templ, const QString& datePattern, int digits, TDateTime now,
                                       const FormatSettings& settings) {
  const CodeValues values{
      .F = QStringLiteral("Video"),
      .N = CounterText(1, digits),
      .D = [&] { return FormatDateTime(datePattern, now, settings); },
      .T = QStringLiteral("0.54.32.10"),
      .C = QStringLiteral("dvsd"),
      .I = QStringLiteral("640x480"),
      .A = QStringLiteral("48000Hz 16bits stereo"),
      .U = QStringLiteral("30s 12fr"),
  };
  // No extension is added and no folder prepended, unlike ExpandTemplate.
  return ReplaceCodes(templ, values);
}

NamingPreviews PreviewNaming(const NamingSettings& naming, TDateTime now, const FormatSettings& settings) {
  const int digits = naming.NumberDigits;
  // The display preview formats `now` directly with the display pattern, without any template
  // codes or character substitutions.
  return NamingPreviews{
      .Rename = PreviewTemplate(naming.TemplateRenommer, naming.FormatRenommerDatecode, digits, now, settings)
                    .value_or(QString()),
      .AddDatecode = PreviewTemplate(AddDatecodeTemplate(naming.DatecodeAvant), naming.FormatAjouterDatecode, digits,
                                     now, settings)
                         .value_or(QString()),
      .AddTimecode = PreviewTemplate(AddTimecodeTemplate(naming.TimecodeAvant), QString(), digits, now, settings)
                         .value_or(QString()),
      .Display = FormatDateTime(naming.FormatAfficherDatecode, now, settings).value_or(QString()),
  };
}

}  // namespace tavrin::commands

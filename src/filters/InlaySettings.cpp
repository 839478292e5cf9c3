/*
 * Expands the what-to-inlay choice into two line templates. The datecode and timecode choices give
 * fixed templates. Personalized ones have each file code replaced by the file's fact, and their
 * per-frame codes are left for the caption filling.
 */
#include "filters/InlaySettings.h"

namespace tavrin::filters {

QString ExpandPersonalizedTemplate(const QString& templ, int line, const TInlayFileFacts& file) {
  QString text = templ;
  const auto put = [&text](const char* code, const QString& value) {
    text.replace(QLatin1String(code), value, Qt::CaseInsensitive);
  };
  // "%D" is replaced first, so a "%D" inside a name or folder put in by a later code stays as
  // text. Matching ignores case, so "%d" also becomes the line's date code.
  put("%D", line == 1 ? QStringLiteral("%D1") : QStringLiteral("%D2"));
  put("%F", file.BaseName);
  put("%E", file.Ext);
  put("%P", file.Folder);
  put("%C", file.Codec);
  put("%I", file.Image);
  put("%A", file.Audio);
  put("%U", file.Duration);
  return text;
}

TLineTemplates ExpandInlayTemplates(TWhatToInlay what, const QString& perso1, const QString& perso2,
                                    const TInlayFileFacts* file) {
  switch (what) {
    case TWhatToInlay::Datecode:
      return {QStringLiteral("%D1"), QStringLiteral("%D2")};
    case TWhatToInlay::Timecode:
      return {QString(), QStringLiteral("%T")};
    case TWhatToInlay::Personalized:
      break;
  }
  // Without a file the templates are returned untouched, file codes included.
  if (!file) return {perso1, perso2};
  return {ExpandPersonalizedTemplate(perso1, 1, *file), ExpandPersonalizedTemplate(perso2, 2, *file)};
}

}  // namespace tavrin::filters

#include "scenes/CaptionTemplate.h"

#include "base/DateFormat.h"
#include "base/Paths.h"
#include "scenes/SceneClass.h"
#include "scenes/SceneContext.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneTimeTexts.h"

namespace tavrin {
namespace {

enum class Match { Anywhere, WholeWord };

bool IsWordBoundary(const QString& text, qsizetype i) {
  if (i < 0 || i >= text.size()) return true;
  const QChar c = text[i];
  return c.isSpace() || c.isPunct();
}

// Replaces every occurrence of `value`, compared without regard to case,
// and goes on after each replacement so that it is never searched again. An
// empty value replaces nothing.
void Replace(QString& text, const QString& value, const QString& replacement, Match match = Match::Anywhere) {
  if (value.isEmpty()) return;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(value, from, Qt::CaseInsensitive);
    if (at < 0) return;
    const qsizetype after = at + value.size();
    if (match == Match::WholeWord && !(IsWordBoundary(text, at - 1) && IsWordBoundary(text, after))) {
      from = after;
      continue;
    }
    text.replace(at, value.size(), replacement);
    from = at + replacement.size();
  }
}

QString VideoBaseName(const CurrentVideo& video) { return ChangeFileExt(ExtractFileName(video.FullName), QString()); }

std::uint32_t Length(const TSceneClass& scene) { return scene.EndFrame - scene.FirstFrame; }

}  // namespace

QString ExpandCaption(const QString& templateText, TSceneClass& scene, const SceneContext& context) {
  if (!context.Video) return templateText;
  const CurrentVideo& video = *context.Video;
  QString text = templateText;
  Replace(text, QStringLiteral("%N"), QString::number(scene.Number));
  // A scene whose first frame had no datecode keeps its "N/A" (or, before
  // its details are known, nothing) instead of showing 30/12/1899.
  if (scene.Datecode != 0) scene.DatecodeText = SceneDatecodeText(scene.Datecode, context);
  Replace(text, QStringLiteral("%F"), VideoBaseName(video));
  Replace(text, QStringLiteral("%P"), ExtractFilePath(video.FullName));
  Replace(text, QStringLiteral("%E"), ExtractFileExt(video.FullName));
  Replace(text, QStringLiteral("%D"), scene.DatecodeText);
  Replace(text, QStringLiteral("%T"), scene.TimecodeText);
  Replace(text, QStringLiteral("%C"), video.Codec);
  Replace(text, QStringLiteral("%I"), video.ImageText + video.AspectText);
  Replace(text, QStringLiteral("%A"), video.AudioText);
  Replace(text, QStringLiteral("%U"), SceneDurationText(Length(scene), context));
  return text;
}

QString CaptionToTemplate(const QString& caption, const TSceneClass* scene, const SceneContext& context) {
  if (!scene || !context.Video) return caption;
  const CurrentVideo& video = *context.Video;
  QString text = caption;
  // Long values go first so that a short one cannot take a piece of them:
  // scene 12 would otherwise eat the day of "12/08/2006", and a duration
  // "03:21" the end of the time "14:03:21".
  const QString date = QStringLiteral("%D");
  Replace(text, scene->DatecodeText, date);
  if (scene->Datecode != 0) {
    Replace(text, FormatDateTime(QStringLiteral("ddddd tt"), scene->Datecode).value_or(QString()), date);
    Replace(text, FormatDateTime(QStringLiteral("dddddd tt"), scene->Datecode).value_or(QString()), date);
  }
  Replace(text, ExtractFilePath(video.FullName), QStringLiteral("%P"));
  Replace(text, VideoBaseName(video), QStringLiteral("%F"));
  Replace(text, ExtractFileExt(video.FullName), QStringLiteral("%E"));
  Replace(text, scene->TimecodeText, QStringLiteral("%T"));
  Replace(text, video.Codec, QStringLiteral("%C"));
  Replace(text, video.ImageText + video.AspectText, QStringLiteral("%I"));
  Replace(text, video.AudioText, QStringLiteral("%A"));
  for (int format = 0; format < kDurationFormatCount; ++format)
    Replace(text, SceneDurationText(Length(*scene), video.FrameRate, format), QStringLiteral("%U"));
  const QString number = QString::number(scene->Number);
  Replace(text, number, QStringLiteral("%N"), Match::WholeWord);
  Replace(text, QStringLiteral("Scene") + number, QStringLiteral("Scene%N"), Match::WholeWord);
  Replace(text, QStringLiteral("Scene:") + number, QStringLiteral("Scene:%N"), Match::WholeWord);
  Replace(text, QStringLiteral("Scene=") + number, QStringLiteral("Scene:%N"), Match::WholeWord);
  return text;
}

}  // namespace tavrin

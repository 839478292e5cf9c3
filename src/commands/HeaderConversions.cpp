#include "commands/HeaderConversions.h"

#include "base/DateFormat.h"
#include "base/TextFormat.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandParams.h"
#include "commands/RemuxGraphs.h"
#include "files/AviFichier.h"
#include "filters/Tdv_DVheader.h"
#include "media/Graph.h"
#include "stages/AudioConverter.h"
#include "stages/AviMux.h"

#include <functional>

namespace tavrin::commands {
namespace {

// Two-digit years are read back as 1990 to 2089: a datecode outside them
// would come back as another year.
constexpr int kFirstDatecodeYear = 1990;
constexpr int kLastDatecodeYear = 2089;

// What a command sets on the header rewriter once its graph is built; the
// rewriter starts from its initial settings.
using RewriterSettings = std::function<void(filters::Tdv_DVheader&)>;

// The settings of a run from the command's parameters; throws
// CommandFailure when they cannot be used, before anything is built.
using SettingsOfParams = std::function<RewriterSettings(const Params&)>;

// A job of the module's graph as built, or the reason it could not be built
// (nothing has been written then).
PipelineJob JobOrFailure(const TCdm& cdm, const WriterGraph& built, const QString& source, const QString& dest) {
  media::StageFailure failure = built.failure;
  if (!failure) failure = CutShort(built.head, source);
  return BuiltJob(cdm, failure, {dest});
}

// The handler of a header rewrite: the file keeps its layout, pictures and
// sound; only the frames' metadata changes. `afterBuild` completes what the
// command gives the other stages.
TGraphCmd::TBuildGraphEvent HeaderRewrite(CommandCatalogue& c, SettingsOfParams settingsOf,
                                          std::function<void(CommandCatalogue&, const WriterGraph&)> afterBuild = {}) {
  return [&c, settingsOf = std::move(settingsOf), afterBuild = std::move(afterBuild)](
             TaviFichier* f, const QString& dest, const Params& params, int) -> std::optional<PipelineJob> {
    const RewriterSettings settings = settingsOf(params);
    TCdm& cdm = c.Cdm;
    const WriterGraph built = BuildHeaderGraph(cdm.ResetGraph(), f->FullName, dest, cdm.DVHeader);
    PipelineJob job = JobOrFailure(cdm, built, f->FullName, dest);
    // Nothing upstream saves source blocks in this graph: copying them
    // would overwrite every frame's metadata with stale bytes.
    cdm.DVHeader->CopyHeads = false;
    settings(*cdm.DVHeader);
    // The sound converters keep the rate the file's sound already has.
    cdm.SetAudioRates(f->AudioText);
    if (afterBuild) afterBuild(c, built);
    return job;
  };
}

RewriterSettings Aspect(bool wide) {
  return [wide](filters::Tdv_DVheader& rewriter) {
    rewriter.SetAspect = true;
    rewriter.AspectWide = wide;
  };
}

// The INFO entry that tells who overwrote the datecodes of the file, and
// when.
void NoteOverwrite(CommandCatalogue& c, const WriterGraph& built) {
  const QString now = FormatDateTime(QStringLiteral("ddddd tt"), Now(), c.Settings.Format).value_or(QString());
  c.Cdm.WriteMediaProperty(*built.avimux, QStringLiteral("INFO/IBRK"),
                           Format(QStringLiteral("Datecode overwritten with %s by %s at %s"),
                                  {QStringLiteral("Tavrin"), QStringLiteral("Brisko"), now}, c.Settings.Format));
}

}  // namespace

std::variant<TDateTime, QString> OverwriteStartOf(const QStringList& params) {
  if (params.isEmpty() || params.first().trimmed().isEmpty()) return QStringLiteral("no date and time was given");
  const std::optional<double> value = ParamNumber(params);
  if (!value) return QStringLiteral("'%1' is not a date and time").arg(params.first());
  const std::optional<DateTimeParts> parts = DecodeDateTime(*value);
  if (!parts || parts->Date.Year < kFirstDatecodeYear || parts->Date.Year > kLastDatecodeYear)
    return QStringLiteral("%1 cannot be written as a DV datecode, which holds the years %2 to %3")
        .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), *value).value_or(QStringLiteral("'%1'").arg(params.first())))
        .arg(kFirstDatecodeYear)
        .arg(kLastDatecodeYear);
  return *value;
}

void AddHeaderConversions(CommandCatalogue& c) {
  c.Get<TGraphCmd>(QStringLiteral("DecalerHoraire")).OnBuildGraph =
      HeaderRewrite(c, [](const Params& params) -> RewriterSettings {
        const double days = ParamNumber(params).value_or(0);
        return [days](filters::Tdv_DVheader& rewriter) { rewriter.SetDateShift(days); };
      });
  c.Get<TGraphCmd>(QStringLiteral("Convertir16x9")).OnBuildGraph =
      HeaderRewrite(c, [](const Params&) { return Aspect(true); });
  c.Get<TGraphCmd>(QStringLiteral("Convertir4x3")).OnBuildGraph =
      HeaderRewrite(c, [](const Params&) { return Aspect(false); });
  c.Get<TGraphCmd>(QStringLiteral("IntroduireDatecode")).OnBuildGraph = HeaderRewrite(
      c,
      [](const Params& params) -> RewriterSettings {
        const std::variant<TDateTime, QString> start = OverwriteStartOf(params);
        if (const QString* why = std::get_if<QString>(&start)) throw CommandFailure(*why);
        const TDateTime first = std::get<TDateTime>(start);
        return [first](filters::Tdv_DVheader& rewriter) {
          rewriter.Overwrite = true;
          rewriter.SetOverwriteDatecode(first);
        };
      },
      NoteOverwrite);

  c.Get<TGraphCmd>(QStringLiteral("CorrigerType2")).OnBuildGraph =
      [&c](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    TCdm& cdm = c.Cdm;
    const WriterGraph built = BuildFixType2Graph(cdm.ResetGraph(), f->FullName, dest);
    return JobOrFailure(cdm, built, f->FullName, dest);
  };
}

}  // namespace tavrin::commands

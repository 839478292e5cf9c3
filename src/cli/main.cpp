// tavrin-cli: the headless front end.
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"
#include "cli/ReportFormat.h"
#include "cli/CommandWords.h"
#include "cli/SwitchWords.h"
#include "app/ActionTable.h"
#include "files/ExportTarget.h"
#include "filters/InlaySettings.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

namespace {

using namespace tavrin::cli;

// Every option of the command line, in the order of the help text.
const CliOptionSpec kOptions[] = {
    {"--report", 1, "FILE", "print the RIFF structure report of FILE as plain text"},
    {"--frames", 1, "FILE", "print one row per DV frame of FILE: offset, datecode, timecode, aspect, audio, scene, recording start, breaks, missing AAUX"},
    {"--breaks", 0, "", "with --frames, print only the first frame of each scene"},
    {"--qc", 0, "", "print the capture report of every listed file: repeated, dropped, reset and broken timecodes, frames without AAUX, sound format changes, dates going back"},
    {"--format", 1, "FORMAT", "output of --frames: tsv (default), csv or json; of --qc: text (default) or json"},
    {"--info", 0, "", "print the information panel of every listed file"},
    {"--list", 0, "", "print the full names of the listed files, in list order"},
    {"--sort", 1, "KEY", "list order: alpha, extension, path, size, modify, datecode, timecode, duration"},
    {"--export-csv", 1, "FILE", "export the list of videos as CSV to FILE (*.csv), else to the proposed name in the documents folder", {},
     [](const QString& a) { return tavrin::IsExportFileName(tavrin::ListExportKind::Csv, a); }},
    {"--export-xls", 1, "FILE", "export the list of videos as a spreadsheet to FILE (*.xls, *.xlsx, *.ods), else to the proposed name in DossierExcel", {},
     [](const QString& a) { return tavrin::IsExportFileName(tavrin::ListExportKind::Spreadsheet, a); }},
    {"--columns", 1, "KEYS", "comma-separated columns of the list exports (default: the Selected setting)"},
    {"--save-list", 1, "FILE", "save the list as a playlist (FILE with the extension .txt)"},
    {"--scenes", 0, "", "print the scenes of every listed video, one line per scene"},
    {"--export-scenes", 1, "KIND", "export the scenes of every listed video (beside it unless SameFolder is off): txt, ods, odt, xls or doc"},
    {"--set", 1, "NAME=VALUE", "set an action by its script name for this run (preferences are never written)"},
    {"--list-actions", 0, "", "list every action: script name, shortcut, declaration, switch syntax, hint, value"},
    {"--actions-order", 1, "ORDER", "order of --list-actions: name (default), shortcut or switch"},
    {"--script", 1, "FILE", "compile and run the script FILE, printing the script host's messages"},
    {"--script-timeout", 1, "SECONDS", "stop a --script run after SECONDS (default 60)"},
    {"--snapshot", 3, "N OUT FILE", "save frame N of FILE, decoded, with the inlay of the current settings, as the picture OUT (.png)"},
    {"--no-inlay", 0, "", "with --snapshot, leave the inlay out"},
    {"--inlay-what", 1, "WHAT", "with --snapshot, inlay the datecode, timecode or custom lines"},
    {"--inlay-x", 1, "X", "with --snapshot, anchor across the picture in thousandths", tavrin::filters::kInlayPosition},
    {"--inlay-y", 1, "Y", "with --snapshot, anchor down the picture in thousandths", tavrin::filters::kInlayPosition},
    {"--inlay-align", 1, "N", "with --snapshot, alignment of the lines: 0 left-aligned, 1 centred on the anchor, 2 right-aligned, 3 centred in the picture", tavrin::filters::kInlayAlignment},
    {"--inlay-font", 1, "NAME", "with --snapshot, font of the inlay"},
    {"--inlay-size", 1, "POINTS", "with --snapshot, font size in points, or auto", tavrin::filters::kInlayFontPoints},
    {"--inlay-border", 1, "PIXELS", "with --snapshot, draw an outline this many pixels wide (the burn-in draws none)", tavrin::filters::kInlayBorder},
    {"--yes", 0, "", "answer Yes to every question of the commands"},
    {"--no", 0, "", "answer No to every question of the commands"},
    {"--yes-to-all", 0, "", "answer Yes to All at a command's first question"},
    {"--no-to-all", 0, "", "answer No to All at a command's first question"},
    {"--quiet", 0, "", "show neither the commands' messages nor their progress"},
    {"--vtt", 0, "", "write NAME.vtt, WebVTT subtitles from the datecodes, beside every listed video (as the word /vtt)"},
    {"--remux", 3, "TYPE OUT FILE", "rewrite the DV file FILE as DV type TYPE (1 or 2) into OUT, every frame as it is"},
    {"--export-mkv", 0, "", "write every listed DV file as Matroska beside it, DV and PCM as they are, with its recording date as chapters, subtitles and tags"},
    {"--export-mov", 0, "", "the same as QuickTime"},
    {"--export-mp4", 0, "", "the same as MP4, deinterlaced and encoded to H.264 with AAC sound"},
    {"--audio", 1, "MODE", "with the exports: split (default: a file per run of one audio mode, NAME_2...) or 48000, 44100, 32000 (one file, resampled)"},
    {"--tz", 1, "ZONE", "with the exports, the time zone of the camera's clock (IANA name or UTC; default the system's)"},
    {"--help", 0, "", "show this help"},
};

// The commands, run in this order when several are given.
struct Command {
  // The option that selects this command, as spelled in kOptions.
  const char* option;
  int (*run)(const CliArgs&);
};
// The order here, not the order on the command line, decides which command runs first; --set comes
// first so its values hold for the others.
const Command kCommands[] = {
    {"--set", RunSetCommand},
    {"--report", RunReportCommand},
    {"--frames", RunFramesCommand},
    {"--qc", RunQcCommand},
    {"--list-actions", RunListActionsCommand},
    {"--script", RunScriptCommand},
    {"--info", RunInfoCommand},
    {"--list", RunListCommand},
    {"--export-csv", RunExportCsvCommand},
    {"--export-xls", RunExportXlsCommand},
    {"--save-list", RunSaveListCommand},
    {"--scenes", RunScenesCommand},
    {"--export-scenes", RunExportScenesCommand},
    {"--snapshot", RunSnapshotCommand},
    {"--remux", RunRemuxCommand},
    {"--export-mkv", RunExportMkvCommand},
    {"--export-mov", RunExportMovCommand},
    {"--export-mp4", RunExportMp4Command},
};

// The settings --set keeps to bounds, from the action table.
QString BoundedSettingsText() {
  QString text = QStringLiteral("\nSettings with bounds (--set NAME=VALUE):\n");
  // Only rows with a range are listed; rows without bounds are skipped.
  for (const tavrin::ActionRow& row : tavrin::MainActionRows()) {
    if (!row.range) continue;
    // A row with range 0 to 3 gives "  Name=0-3".
    const QString left = QStringLiteral("  %1=%2-%3").arg(QLatin1String(row.scriptName)).arg(row.range->min).arg(row.range->max);
    QString help = QString::fromUtf8(row.Description());
    if (!row.choices.empty()) help += QStringLiteral(": ") + tavrin::RangeText(row);
    // The left part is padded to 28 columns so the descriptions line up.
    text += left.leftJustified(28) + u' ' + help + u'\n';
  }
  return text;
}

}  // namespace

// Parses the options, picks the commands given, and runs them in table order before the switch
// words. The exit status is the greatest code any of them returns, with a usage error ending the
// run at once.
int main(int argc, char** argv) {
  // Typed actions are toolkit actions, which need a GUI application; a
  // headless run has no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must follow the platform choice above, since the application reads it when it is built.
  QGuiApplication app(argc, argv);
  // Held for the whole of main, so every command below runs while it lives.
  const HeadlessScope headless;
  // mid(1) drops the program name.
  const ParseResult parsed = ParseCliArgs(app.arguments().mid(1), kOptions);
  // Made only when shown: the command words' list builds the catalogue.
  const auto usage = [] { return UsageText(kOptions) + CommandWordsHelp() + BoundedSettingsText(); };
  if (!parsed.error.isEmpty()) {
    PrintErr(parsed.error);
    // On a parse error the help text goes to standard error, not standard output.
    std::fputs(qPrintable(usage()), stderr);
    return kExitUsage;
  }
  CliArgs args = parsed.args;
  if (args.Has("--help")) {
    // Asked-for help goes to standard output with a success code, and nothing else runs.
    PrintOut(usage());
    return kExitDone;
  }
  std::vector<const Command*> commands;
  for (const Command& c : kCommands)
    if (args.Has(c.option)) commands.push_back(&c);
  // Takes the switch words out of args.positional, so the commands later see only the remaining
  // arguments.
  QStringList switchWords = TakeSwitchWords(args.positional);
  // The subtitle command's own word, run first, so that its cues, questions
  // and destination are those of every other way of reaching it.
  if (args.Has("--vtt")) switchWords.prepend(QStringLiteral("/vtt"));
  // With nothing to run, the usage text is shown, with a note only when arguments were given.
  if (commands.empty() && switchWords.isEmpty()) {
    if (!args.positional.isEmpty()) PrintErr(QStringLiteral("nothing to do with the arguments given"));
    std::fputs(qPrintable(usage()), stderr);
    return kExitUsage;
  }
  // The export and format options are checked only once there is something to run, and before any
  // command runs.
  if (const int checked = CheckExportOptions(args); checked != kExitDone) return checked;
  if (!CheckFormatOption(args)) return kExitUsage;
  int status = kExitDone;
  for (const Command* c : commands) {
    // The worst status so far is kept: a later success does not hide an earlier failure.
    status = std::max(status, c->run(args));
    if (status == kExitUsage) return status;  // a bad value found by --set: nothing else runs
  }
  // Switch words always run last, after every command, and their status joins the others.
  return std::max(status, RunWords(switchWords, args));
}

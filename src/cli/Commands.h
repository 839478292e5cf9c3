#pragma once
// The commands of the headless front end. Each returns an exit status:
// kExitDone, kExitFailed or kExitUsage.

namespace tavrin::cli {

class CliArgs;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// --report FILE (may be given more than once)
int RunReportCommand(const CliArgs& args);
// --frames FILE [--breaks] [--format tsv|csv|json] (may be given more than
// once): one row per DV frame with what its packs say, its offset, the scene
// the date detector gives it and whether its codes carry on.
int RunFramesCommand(const CliArgs& args);
// --qc [--format text|json] FILE...: the capture report of each file.
int RunQcCommand(const CliArgs& args);
// --set NAME=VALUE (may be given more than once): an action's value for this
// run, by script name; runs before every other command.
int RunSetCommand(const CliArgs& args);
// --list-actions [--actions-order name|shortcut|switch]: what the help
// window lists.
int RunListActionsCommand(const CliArgs& args);
// --script FILE [--script-timeout SECONDS]: compiles and runs a script,
// printing the script host's messages.
int RunScriptCommand(const CliArgs& args);
// --info, --list, --export-csv [FILE] and --export-xls [FILE] [--columns
// KEYS], --save-list FILE: the files, folders and playlists of the arguments
// opened as the file list opens them, in the order of --sort KEY. An export
// without FILE goes to the proposed name, in the documents folder (CSV) or
// DossierExcel (spreadsheet); an existing file is replaced only when the
// question is answered so.
int RunInfoCommand(const CliArgs& args);
int RunListCommand(const CliArgs& args);
int RunExportCsvCommand(const CliArgs& args);
int RunExportXlsCommand(const CliArgs& args);
int RunSaveListCommand(const CliArgs& args);
// --scenes: the scene list of every listed video in the lines of the scene
// text export; --export-scenes KIND: each video's scenes exported beside it.
int RunScenesCommand(const CliArgs& args);
int RunExportScenesCommand(const CliArgs& args);
// --snapshot N OUT FILE [--no-inlay]: frame N of FILE decoded, with the
// inlay of the current settings unless --no-inlay, saved as the picture OUT.
int RunSnapshotCommand(const CliArgs& args);
// --remux TYPE OUT FILE: FILE rewritten as DV type TYPE (1 or 2) into OUT; a
// failure names the file and the system's reason and leaves no OUT.
int RunRemuxCommand(const CliArgs& args);
// --export-mkv, --export-mov, --export-mp4 [--tz ZONE] [--audio MODE]:
// every listed DV file written again into that container (MP4: encoded to
// H.264 and AAC) beside it (or where DossierSave
// says), its recording date kept as chapters, a subtitle track and the
// container's dates; a file per run of one audio mode, or one resampled.
// CheckExportOptions says kExitUsage, before anything runs, for an unknown
// --tz or --audio.
int CheckExportOptions(const CliArgs& args);
int RunExportMkvCommand(const CliArgs& args);
int RunExportMovCommand(const CliArgs& args);
int RunExportMp4Command(const CliArgs& args);

}  // namespace tavrin::cli

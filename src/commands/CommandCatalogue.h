#pragma once
// Every command the user can run on the files of the list, with its kind,
// settings, condition, destination, question and work, and the settings its
// handlers read. The front ends start a command by its name through the
// engine, after bringing Settings up to date.
#include "base/FormatSettings.h"
#include "commands/CommandKinds.h"
#include "commands/ConversionModule.h"
#include "commands/FileNameTemplates.h"
#include "filters/InlaySettings.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin::commands {

// The settings the handlers read, as the front end's actions hold them.
struct CommandSettings {
  bool SameFolder = true;
  QString DossierSave;  // the output folder, ending in "/"
  QString FichierF3;
  QString FichierF4;
  QString FichierStillsnap;
  NamingSettings Naming;
  QString DatecodeFormat = QStringLiteral(" ddddd tt");  // datecodes in scene texts
  int DurationFormat = 0;                                // durations in scene texts
  QString LanguageCode = QStringLiteral("En");
  filters::TInlaySettings Inlay;  // what the burn-in draws, where and how
  int StandardDV = 0;             // recompression: 0 PAL, 1 NTSC
  int RatioDV = 0;                // recompression: 0 4:3, 1 16:9
  int FrequenceDV = 2;            // recompression: 0 32000, 1 44100, 2 48000 Hz
  // The time difference last confirmed in the time-shift dialog, in days,
  // which the conversion to NTSC writes into the datecodes.
  double ConfirmedTimeShift = 0;
  FormatSettings Format = FormatSettings::FromSystem();
};

// The maker's addresses, which the "Visit" and mail commands open.
inline constexpr char kHomePageUrl[] = "https://tavrin.org/";
inline constexpr char kBlogUrl[] = "https://tavrin.org/blog/";
inline constexpr char kContactAddress[] = "brisko@tavrin.org";

class CommandCatalogue {
 public:
  CommandCatalogue();
  ~CommandCatalogue();
  CommandCatalogue(const CommandCatalogue&) = delete;
  CommandCatalogue& operator=(const CommandCatalogue&) = delete;

  // By name, letter case ignored; none for a name the table lacks.
  tAbstractCmd* Find(const QString& name) const;
  template <class Kind>
  Kind& Get(const QString& name) const {
    return dynamic_cast<Kind&>(*Find(name));
  }
  const std::vector<std::unique_ptr<tAbstractCmd>>& Commands() const { return commands_; }

  // Read by the handlers on the engine's worker: change only between runs.
  CommandSettings Settings;
  // The pipeline and the own filters of every pipeline command.
  TCdm Cdm;
  // Once the user has confirmed the scenes editor question, the file
  // commands (delete, header edits, file dates, renames) stop asking.
  bool ConfirmationDone = false;
  // The "%N" of the rename template; "Rename" starts it at 1 again.
  std::int32_t RenameCounter = 1;
  // Said once per run: "Modify the date of file" sets the modification date
  // only.
  bool FileDateNoteShown = false;

  // Where a conversion of `path` writes: beside it with the same-folder
  // setting, else in the output folder; the extension replaced by `suffix`.
  QString OutputDestination(const QString& path, const QString& suffix) const;

  template <class Kind>
  Kind& Add(const QString& name) {
    auto command = std::make_unique<Kind>(name);
    Kind& added = *command;
    commands_.push_back(std::move(command));
    return added;
  }

 private:
  std::vector<std::unique_ptr<tAbstractCmd>> commands_;
};

// "_(+1h30mn).avi", "_(-2days).avi": the suffix of a time-shifted copy.
QString TimeShiftSuffix(double days);

// The sample rate an audio text starts with ("48000Hz 16bits stereo"
// gives 48000); none when its first five characters are not a number.
std::optional<int> AudioRateFromText(const QString& audioText);

// Whether a record's datecode can be used (shown, named, written).
bool HasDatecode(const TaviFichier& file);

// The parts of the table, each in its own file.
void AddFileCommands(CommandCatalogue& catalogue);
void AddHeaderCommands(CommandCatalogue& catalogue);
void AddRenameCommands(CommandCatalogue& catalogue);
void AddSceneCommands(CommandCatalogue& catalogue);
void AddPipelineCommands(CommandCatalogue& catalogue);

}  // namespace tavrin::commands

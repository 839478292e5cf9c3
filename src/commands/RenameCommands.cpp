// "Shorten the name", "Add datecode", "Add timecode" and "Rename": the
// video moves with its scene file and subtitles, and never over a file.
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "commands/Renaming.h"
#include "files/AviFichier.h"

namespace tavrin::commands {
namespace {

// A timecode counts as present unless its text is one of the placeholders "N/A", "Error" or "-".
// Any other text counts, an empty one included.
bool HasTimecode(const TaviFichier& f) {
  const QString& text = f.TimecodeText;
  return text != QLatin1String("N/A") && text != QLatin1String("Error") && text != QLatin1String("-");
}

using NameOf = std::function<std::optional<QString>(const TaviFichier&)>;

// Registers one rename command whose destination is `nameOf`'s name, or an empty one when it gives
// none. The lambdas keep `c` by reference, so the catalogue must outlive the command.
TRenameCmd& AddRename(CommandCatalogue& c, const char* name, const char* caption, NameOf nameOf) {
  TRenameCmd& command = c.Add<TRenameCmd>(QLatin1String(name));
  command.Caption = QLatin1String(caption);
  command.Category = QStringLiteral("Rename");
  // The destination itself is not checked here: every file passes or fails on the catalogue's
  // ConfirmationDone flag alone.
  command.OnDestVerification = [&c](const QString&, TaviFichier*, const Params&, TCommandEngine&, int) {
    return c.ConfirmationDone;
  };
  command.OnDestination = [nameOf](TaviFichier* f, const Params&, int) { return nameOf(*f).value_or(QString()); };
  command.OnDestExecution = [&c](TaviFichier* f, const QString& destination, const Params&, TCommandEngine&, int) {
    if (destination.isEmpty())
      throw CommandFailure(QStringLiteral("%1: no name can be made for it with the current settings").arg(f->FullName));
    const RenameResult result = RenameVideo(f->FullName, destination);
    // The counter advances whenever the video itself moved, even when a companion failure is
    // thrown just after.
    if (result.VideoMoved) ++c.RenameCounter;
    if (!result.Ok()) throw CommandFailure(result.Failures.join(u'\n'));
  };
  return command;
}

}  // namespace

void AddRenameCommands(CommandCatalogue& c) {
  const auto datecodeBoth = [](const TaviFichier& f, bool& visible, bool& enabled) {
    visible = enabled = HasDatecode(f);
  };
  TRenameCmd& shorten = AddRename(c, "PurgerNom", "Shorten the name", [](const TaviFichier& f) -> std::optional<QString> {
    const QString shorter = ShortenName(f.FullName);
    // An unchanged name gives no destination, which the execution step turns into a failure for
    // that file.
    if (shorter == f.FullName) return std::nullopt;
    return shorter;
  });
  // Only `enabled` is set here; `visible` keeps whatever value it came in with.
  shorten.OnFileCondition = [](const TaviFichier& f, bool&, bool& enabled) { enabled = CanShortenName(f.FullName); };

  AddRename(c, "AjouterDatecode", "Add datecode", [&c](const TaviFichier& f) {
    return AddDatecodeDestination(f, c.Settings.Naming, c.RenameCounter, c.Settings.Format);
  }).OnFileCondition = datecodeBoth;
  AddRename(c, "AjouterTimecode", "Add timecode", [&c](const TaviFichier& f) {
    return AddTimecodeDestination(f, c.Settings.Naming, c.RenameCounter, c.Settings.Format);
  }).OnFileCondition = [](const TaviFichier& f, bool& visible, bool& enabled) { visible = enabled = HasTimecode(f); };
  AddRename(c, "Renommer", "Rename", [&c](const TaviFichier& f) {
    return RenameDestination(f, c.Settings.Naming, c.RenameCounter, c.Settings.Format);
  }).OnFileCondition = datecodeBoth;
}

}  // namespace tavrin::commands

// The commands on the files themselves: delete, show, open with other
// programs, change their dates, and the maker's pages.
#include "base/DateFormat.h"
#include "base/Paths.h"
#include "commands/CommandCatalogue.h"
#include "commands/CommandEngine.h"
#include "commands/CommandHost.h"
#include "commands/Desktop.h"
#include "files/AviFichier.h"

#include <QFileInfo>

namespace tavrin::commands {
namespace {

// Questions longer than a message box of the original program could hold
// drop the file name.
constexpr qsizetype kLongestQuestion = 254;

// The fixed parts take 85 characters, so names of up to 169 characters keep the full question; a
// longer name falls back to the nameless text.
QString DeleteQuestion(const QString& name) {
  const QString text = QStringLiteral("Do you really want to delete the file ") + name + QStringLiteral(" ?") +
                       QStringLiteral("\r\nIf yes, it will be sent to the Recycle bin.");
  if (text.size() <= kLongestQuestion) return text;
  return QStringLiteral("Do you really want to delete this file?\r\nIf yes, it will be sent to the Recycle bin.");
}

// An empty text when the date cannot be formatted with the settings' format, so the question is
// still asked.
QString DateText(TDateTime value, const CommandSettings& settings) {
  return FormatDateTime(QStringLiteral("ddddd tt"), value, settings.Format).value_or(QString());
}

// The new date is the datecode plus the display shift, the same value the date command's execution
// writes, so the question shows what will be set.
QString FileDateQuestion(const TaviFichier& f, const CommandSettings& settings) {
  const QString dates = QStringLiteral("\r\n\r\nOld creation date: ") + DateText(f.Created, settings) +
                        QStringLiteral("\r\nOld modified date:  ") + DateText(f.Modified, settings) +
                        QStringLiteral("\r\nNew date : ") + DateText(f.Datecode + f.DisplayShift, settings);
  // Only the first line drops the name when too long; the three dates are always kept.
  const QString text = QStringLiteral("Do you really want to modify the dates of the file '") + f.Name + u'\'' + dates;
  if (text.size() <= kLongestQuestion) return text;
  return QStringLiteral("Do you really want to modify the dates of this file?") + dates;
}

// Turns a failure text from the desktop or trash helpers into a thrown CommandFailure; nothing
// happens on success.
void Fail(const std::optional<QString>& failure) {
  if (failure) throw CommandFailure(*failure);
}

// A companion file beside the video to the trash.
TFastCmd& AddCompanionDelete(CommandCatalogue& c, const char* name, const char* caption, const char* extension,
                             bool TaviFichier::*has, const char* start, const char* error) {
  TFastCmd& command = c.Add<TFastCmd>(QLatin1String(name));
  command.Caption = QLatin1String(caption);
  command.Category = QStringLiteral("Conversion");
  // Each file is redisplayed and reloaded after the command, so its companion flags reflect the
  // deletion.
  command.UpdateDisplay = udEach;
  command.UpdateFile = ufReload;
  command.StartMessage = QLatin1String(start);
  command.ErrorMessage = QLatin1String(error);
  // `has` points at one of the file's bool members, so the same builder serves the srt and the scn
  // flags; `visible` is left as the engine set it.
  command.OnFileCondition = [has](const TaviFichier& f, bool&, bool& enabled) { enabled = f.*has; };
  // Reads the catalogue's ConfirmationDone flag each time it is called, not when the command is
  // added; the catalogue is captured by reference and must outlive the command.
  command.OnFileVerification = [&c](TaviFichier*, const Params&, TCommandEngine&, int) { return c.ConfirmationDone; };
  command.OnFileConFirmation = [extension](TaviFichier* f, const Params&, TCommandEngine&, int) {
    // The question names the companion built from the short Name, while the deletion below uses
    // the FullName, so the text stays short but the right file is moved.
    return DeleteQuestion(ChangeFileExt(f->Name, QLatin1String(extension)));
  };
  command.OnExecution = [extension](TaviFichier* f, const Params&, TCommandEngine&, int) {
    // A trash failure is thrown rather than reported, so it ends the execution for this file with
    // the command's ErrorMessage setting in place.
    Fail(MoveToTrash(ChangeFileExt(f->FullName, QLatin1String(extension))));
  };
  return command;
}

void AddOpenWith(CommandCatalogue& c, const char* name, QString CommandSettings::*program) {
  tCustomCmd& command = c.Add<tCustomCmd>(QLatin1String(name));
  command.Caption = QStringLiteral("Open with...");
  // The program path is read from the settings each time the condition is checked, so the command
  // becomes available as soon as the setting names an existing regular file.
  command.OnCommandCondition = [&c, program](TCommandEngine&) { return QFileInfo(c.Settings.*program).isFile(); };
  command.OnExecution = [&c, program](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    bool started = false;
    // The host is reached only through OnMainThread; a program that cannot be started is reported
    // as an error naming both paths, and nothing is thrown.
    ce.OnMainThread([&] { started = ce.Host().StartProgram(c.Settings.*program, f->FullName); });
    if (!started)
      ce.ReportError(QStringLiteral("%1 could not be started for %2").arg(c.Settings.*program, f->FullName), etError);
  };
}

tCustomCmd& AddUrl(CommandCatalogue& c, const char* name, QString url) {
  tCustomCmd& command = c.Add<tCustomCmd>(QLatin1String(name));
  command.Nombre = fnNone;
  // The URL is captured by value, so the text built by the caller lives as long as the command.
  command.OnExecution = [url](TaviFichier*, const Params&, TCommandEngine& ce, int) {
    bool opened = false;
    ce.OnMainThread([&] { opened = ce.Host().OpenUrl(url); });
    if (!opened) ce.ReportError(QStringLiteral("%1 could not be opened").arg(url), etError);
  };
  return command;
}

}  // namespace

void AddFileCommands(CommandCatalogue& c) {
  tCustomCmd& parent = c.Add<tCustomCmd>(QStringLiteral("DossierParent"));
  parent.Caption = QStringLiteral("Parent folder");
  parent.Nombre = fnSingle;
  parent.OnExecution = [](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    // The host's result is not checked, so a folder that cannot be shown reports nothing.
    ce.OnMainThread([&] { ce.Host().ShowInFileManager(f->FullName); });
  };

  // A file that cannot go to the trash stays where it is, and in the list.
  tCustomCmd& erase = c.Add<tCustomCmd>(QStringLiteral("SupprimerFichier"));
  erase.Caption = QStringLiteral("Delete the files");
  erase.UpdateDisplay = udFinal;
  // Read-only files are disabled, so they are never offered for deletion.
  erase.OnFileCondition = [](const TaviFichier& f, bool&, bool& enabled) { enabled = !f.ReadOnly; };
  erase.OnFileVerification = [&c](TaviFichier*, const Params&, TCommandEngine&, int) { return c.ConfirmationDone; };
  erase.OnFileConFirmation = [](TaviFichier* f, const Params&, TCommandEngine&, int) { return DeleteQuestion(f->Name); };
  erase.OnExecution = [](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    // The host's preview is released on the main thread before the move, so the file is not held
    // by the preview while it goes to the trash.
    ce.OnMainThread([&] { ce.Host().ReleasePreview(f->FullName); });
    if (const std::optional<QString> failure = MoveToTrash(f->FullName)) {
      ce.ReportError(*failure, etError);
      return;
    }
    // Reached only after the move succeeded; the early return above keeps failed files in the
    // list.
    ce.RemoveFile();
  };

  AddOpenWith(c, "OpenFichierF3", &CommandSettings::FichierF3);
  AddOpenWith(c, "OpenFichierF4", &CommandSettings::FichierF4);
  AddUrl(c, "VisitHomePage", QLatin1String(kHomePageUrl));
  // The blog command is enabled only while the settings' language code is exactly "En".
  AddUrl(c, "VisitBlog", QLatin1String(kBlogUrl)).OnCommandCondition = [&c](TCommandEngine&) {
    return c.Settings.LanguageCode == QLatin1String("En");
  };
  AddUrl(c, "SendMail",
         QStringLiteral("mailto:%1?subject=About  Tavrin&body=Hello Brisko,%0D%0A").arg(QLatin1String(kContactAddress)));

  AddCompanionDelete(c, "SupprimerSrt", "Delete the srt file", ".srt", &TaviFichier::HasSrt,
                     "Deleting the srt file of %s", "An error occured while deleting the srt file of %s");
  AddCompanionDelete(c, "SupprimerScn", "Delete the scn file", ".scn", &TaviFichier::HasScn,
                     "Deleting the scn file of %s", "An error occured while deleting the scn file of %s");

  tCustomCmd& stillsnap = c.Add<tCustomCmd>(QStringLiteral("Stillsnap"));
  stillsnap.Caption = QStringLiteral("Open with Stillsnap");
  // A per-file condition that looks only at the settings: every file is enabled or none, depending
  // on whether the Stillsnap path names an existing regular file.
  stillsnap.OnFileCondition = [&c](const TaviFichier&, bool&, bool& enabled) {
    enabled = QFileInfo(c.Settings.FichierStillsnap).isFile();
  };
  stillsnap.OnExecution = [&c](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    bool started = false;
    ce.OnMainThread([&] { started = ce.Host().StartProgram(c.Settings.FichierStillsnap, f->FullName); });
    if (!started)
      ce.ReportError(QStringLiteral("%1 could not be started for %2").arg(c.Settings.FichierStillsnap, f->FullName),
                     etError);
  };

  tCustomCmd& player = c.Add<tCustomCmd>(QStringLiteral("DefaultPlayer"));
  player.Caption = QStringLiteral("Play with the default media player");
  player.Nombre = fnSingle;
  player.OnExecution = [](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    bool opened = false;
    ce.OnMainThread([&] { opened = ce.Host().OpenWithDefault(f->FullName); });
    if (!opened) ce.ReportError(QStringLiteral("%1 could not be opened").arg(f->FullName), etError);
  };

  TFastCmd& date = c.Add<TFastCmd>(QStringLiteral("DateFichier"));
  date.Caption = QStringLiteral("Modify the date of file");
  date.UpdateDisplay = udFinal;
  date.UpdateFile = ufReload;
  // Files without a datecode have nothing to set, so the command is both hidden and disabled for
  // them.
  date.OnFileCondition = [](const TaviFichier& f, bool& visible, bool& enabled) { visible = enabled = HasDatecode(f); };
  date.OnFileVerification = [&c](TaviFichier*, const Params&, TCommandEngine&, int) { return c.ConfirmationDone; };
  date.OnFileConFirmation = [&c](TaviFichier* f, const Params&, TCommandEngine&, int) {
    return FileDateQuestion(*f, c.Settings);
  };
  date.OnExecution = [&c](TaviFichier* f, const Params&, TCommandEngine& ce, int) {
    ce.OnMainThread([&] { ce.Host().ReleasePreview(f->FullName); });
    // Fail throws before the note below, so the note about creation dates appears only after a
    // date was actually set.
    Fail(SetFileDate(f->FullName, f->Datecode + f->DisplayShift));
    // The flag lives on the catalogue, so the note is shown once for all files and runs of this
    // command.
    if (!c.FileDateNoteShown) {
      c.FileDateNoteShown = true;
      ce.ReportMessage(QLatin1String(kOnlyModificationDateText));
    }
  };
}

}  // namespace tavrin::commands

#pragma once
// What the command engine needs from the front end that runs it (the main
// window, or the headless front end): questions, status, errors, progress,
// the state of the views, and starting other programs. The engine calls
// every member on the user-interface thread while its worker waits.
#include "commands/CommandTypes.h"

#include <QString>
#include <QStringList>

namespace tavrin {
class TaviFichier;
}

namespace tavrin::commands {

class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // A question about the current file. With `withAll`, No to All and Yes to
  // All are offered besides Yes, No and Cancel.
  virtual Answer Ask(const QString& question, bool withAll) = 0;
  // An error box: the text, then by kind nothing, "The current file has been
  // aborted." or "The command will be aborted." (ErrorKindText).
  virtual void Error(const QString& text, TErrorType kind) = 0;
  virtual void Message(const QString& text) = 0;

  virtual void StartCommand() {}
  virtual void EndCommand() {}
  virtual void StartFile(TaviFichier* /*file*/, const QStringList& /*params*/, int /*pass*/) {}
  // `file` is the record current after the list update (a new one after a
  // reload).
  virtual void EndFile(TaviFichier* /*file*/, const QStringList& /*params*/, int /*pass*/) {}
  virtual void StartProgress(int /*range*/) {}
  virtual void SetProgress(int /*position*/) {}
  virtual void EndProgress() {}

  // While a command takes the selected or all files, the user cannot change
  // the selection.
  virtual void EnableSourceList(bool /*enabled*/) {}
  // A command wrote a new file and the engine listed it.
  virtual void FileAdded(TaviFichier* /*file*/) {}
  // The player lets go of `path` (stops its pipeline and closes the file)
  // before a command changes the file in place.
  virtual void ReleasePreview(const QString& /*path*/) {}
  // Whether the scenes editor is open (the scene exports then do nothing).
  virtual bool SceneEditorOpen() { return false; }

  // Other programs. Each returns whether it started.
  virtual bool OpenUrl(const QString& url) = 0;
  virtual bool OpenWithDefault(const QString& path) = 0;
  virtual bool StartProgram(const QString& program, const QString& path) = 0;
  virtual bool ShowInFileManager(const QString& path) = 0;
};

// The second line of an error box for each kind.
QString ErrorKindText(TErrorType kind);

}  // namespace tavrin::commands

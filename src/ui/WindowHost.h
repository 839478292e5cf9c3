#pragma once
// The command engine's host in the desktop program: questions and errors as
// message boxes, status texts in the status bar, progress in the
// information panel's gauge, and other programs through the desktop.
#include "commands/CommandHost.h"

namespace tavrin::ui {

class TUIForm;

class WindowHost : public commands::CommandHost {
 public:
  explicit WindowHost(TUIForm& window) : window_(window) {}

  commands::Answer Ask(const QString& question, bool withAll) override;
  void Error(const QString& text, commands::TErrorType kind) override;
  void Message(const QString& text) override;
  void StartCommand() override;
  void EndCommand() override;
  void StartProgress(int range) override;
  void SetProgress(int position) override;
  void EndProgress() override;
  void EnableSourceList(bool enabled) override;
  void ReleasePreview(const QString& path) override;
  bool SceneEditorOpen() override;
  bool OpenUrl(const QString& url) override;
  bool OpenWithDefault(const QString& path) override;
  bool StartProgram(const QString& program, const QString& path) override;
  bool ShowInFileManager(const QString& path) override;

 private:
  TUIForm& window_;
};

}  // namespace tavrin::ui

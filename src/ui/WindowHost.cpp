/*
 * Implements the command engine's host for the desktop program by forwarding each call to the main
 * window, its information panel or file list, or to the desktop functions in commands. Every
 * method is a single delegation; the window reference is the only state, and return values are
 * passed back unchanged.
 */
#include "ui/WindowHost.h"

#include "commands/Desktop.h"
#include "scenes/SceneEditorPrompts.h"
#include "ui/FileListWidget.h"
#include "ui/InfoPanel.h"
#include "ui/TUIForm.h"

namespace tavrin::ui {

using commands::Answer;

Answer WindowHost::Ask(const QString& question, bool withAll) { return window_.Ask(question, withAll); }

void WindowHost::Error(const QString& text, commands::TErrorType kind) { window_.ShowError(text, kind); }

void WindowHost::Message(const QString& text) { window_.ShowCommandMessage(text); }

void WindowHost::StartCommand() { window_.CommandStarted(); }

void WindowHost::EndCommand() { window_.CommandEnded(); }

// The gauge is started with its range, moved with SetProgress and ended with EndProgress, in that
// order.
void WindowHost::StartProgress(int range) { window_.InfoPanel()->StartGauge(range); }

void WindowHost::SetProgress(int position) { window_.InfoPanel()->SetGauge(position); }

void WindowHost::EndProgress() { window_.InfoPanel()->EndGauge(); }

void WindowHost::EnableSourceList(bool enabled) { window_.FileList()->setEnabled(enabled); }

void WindowHost::ReleasePreview(const QString& path) { window_.ReleasePreview(path); }

// Reads the scene editor's Open field directly from the window.
bool WindowHost::SceneEditorOpen() { return window_.SceneEditor().Open; }

bool WindowHost::OpenUrl(const QString& url) { return commands::OpenUrl(url); }

bool WindowHost::OpenWithDefault(const QString& path) { return commands::OpenWithDefault(path); }

bool WindowHost::StartProgram(const QString& program, const QString& path) {
  return commands::StartProgram(program, path);
}

bool WindowHost::ShowInFileManager(const QString& path) { return commands::ShowInFileManager(path); }

}  // namespace tavrin::ui

#pragma once
// The scene editor's questions and what the window does with their answers.
// Commands that read scene files cannot run while the editor holds unsaved
// scenes, so before them the window asks to close the editor first.
#include <QString>

namespace tavrin {

class SceneListModel;

enum class PromptAnswer { Yes, No, Cancel };

// Program-wide editor state.
struct SceneEditorState {
  bool Open = false;
  // The editor was once closed through the continue prompt; from then on no
  // closing asks whether to save, and the commands with the standard
  // verification no longer ask theirs. Never cleared while the program runs.
  bool ClosedByPrompt = false;
};

// The Yes / No / Cancel question asked before a command that reads scene
// files while the editor is open.
QString ContinuePromptText();
// The Yes / No question asked when the editor (or the window) closes with
// modified scenes.
QString SaveScenesQuestion(const QString& videoPath);

struct ContinueDecision {
  bool RunCommand = true;
  bool SaveScenes = false;
  bool CloseEditor = false;  // without the closing question
};

// Whether the continue prompt is asked before a scene command.
inline bool NeedsContinuePrompt(const SceneEditorState& state) { return state.Open; }
// What the answer to the continue prompt means; Yes and No set
// ClosedByPrompt.
ContinueDecision DecideContinue(SceneEditorState& state, PromptAnswer answer);

// Whether closing the editor (or the window) asks SaveScenesQuestion.
bool NeedsSaveQuestion(const SceneEditorState& state, const SceneListModel& list);

}  // namespace tavrin

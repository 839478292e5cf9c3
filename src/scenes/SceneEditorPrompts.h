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
  // No: the changes are dropped, the list goes back to the scene file.
  bool DiscardScenes = false;
};

// Whether the continue prompt is asked before a scene command.
inline bool NeedsContinuePrompt(const SceneEditorState& state) { return state.Open; }
// What the answer to the continue prompt means. Yes and No close the editor
// without the closing question, for this command only: the answer was the
// user's word on the scenes as they are now, not on later changes, so later
// closings ask again about what changed since.
ContinueDecision DecideContinue(SceneEditorState& state, PromptAnswer answer);

// Whether closing the editor (or the window) asks SaveScenesQuestion.
bool NeedsSaveQuestion(const SceneEditorState& state, const SceneListModel& list);

}  // namespace tavrin

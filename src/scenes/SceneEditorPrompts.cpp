/*
 * Holds the scene editor's question texts and what their answers mean. DecideContinue turns the
 * answer to the continue prompt into flags for the caller. NeedsSaveQuestion decides whether a
 * closing asks about saving.
 */
#include "scenes/SceneEditorPrompts.h"

#include "scenes/SceneListModel.h"

namespace tavrin {

QString ContinuePromptText() {
  return QStringLiteral(
      "To continue, you must close the Scenes Editor.\r\n"
      "Do you want to save the Editor scenes in the scn file first ?\r\n"
      "Otherwise any modifications made will be lost.\r\n"
      "If you type \"Cancel\", then the current operation will be aborted and the scene editor will not be closed");
}

QString SaveScenesQuestion(const QString& videoPath) {
  return QStringLiteral("Do you want to save the scenes in the scn file associated with ") + videoPath +
         QStringLiteral("?\r\nIf no, then all changes will be lost.");
}

ContinueDecision DecideContinue(SceneEditorState& /*state*/, PromptAnswer answer) {
  // Cancel runs nothing and leaves the editor open.
  if (answer == PromptAnswer::Cancel) return {.RunCommand = false};
  // Yes saves and then closes the editor. No drops the changes and then closes it.
  return {.RunCommand = true,
          .SaveScenes = answer == PromptAnswer::Yes,
          .CloseEditor = true,
          .DiscardScenes = answer == PromptAnswer::No};
}

// The question is asked only while the editor is open and the list has unsaved changes.
bool NeedsSaveQuestion(const SceneEditorState& state, const SceneListModel& list) {
  return state.Open && list.Modified();
}

}  // namespace tavrin

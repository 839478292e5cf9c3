#pragma once
// The scene editor's list pane: the current video's scenes, selected by
// mouse and keys, split at a frame, merged, given pictures and saved, and
// the questions asked before the editor closes. The player is not known
// here: positions come in as frame numbers and the pane says where the
// player is to go and which frames it is to play.
#include "scenes/SceneContext.h"
#include "scenes/SceneEditorPrompts.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;

namespace tavrin {
class SceneListModel;
class VideoFrameAccess;
class FrameAccess;
struct TSceneClass;
}  // namespace tavrin

namespace tavrin::ui {

class SceneDetailPane;

class SceneListPane final : public QWidget {
  Q_OBJECT
 public:
  explicit SceneListPane(QWidget* parent = nullptr);
  ~SceneListPane() override;

  SceneListModel& Model() { return *model_; }
  const SceneContext& Context() const { return context_; }
  // Frames of the video in view; null when it cannot be read.
  FrameAccess* Frames();
  // The display settings or the current video's facts changed.
  void SetContext(const SceneContext& context) { context_ = context; }

  // The scenes of a video, by the rules of scene files; the modified flag
  // is cleared.
  void LoadVideo(const QString& videoPath, const SceneContext& context);

  bool EditorOpen() const { return state_.Open; }
  // The label shows the video's name, the first scene is selected and the
  // list takes the focus.
  void OpenEditor();
  // Asks whether to save modified scenes (Yes saves, No goes back to the
  // scene file). False, with the editor left open, when the save failed.
  bool CloseEditor();
  // Asked before a command that reads scene files while the editor is open;
  // true when the command may run (the editor is then closed). Cancel, or
  // a save that failed, keeps the editor open and runs nothing.
  bool ContinueBeforeSceneCommand();
  // Writes the scene file; a failure is reported and the scenes stay
  // modified.
  bool Save();

  // Nothing for an index outside the list.
  void SelectScene(int index);
  int SelectedIndex() const;
  // The scene holding `position` is split there; false when none does.
  bool InsertSceneAt(std::uint32_t position);
  // The selected scene joins the one before it; false for the first.
  bool DeleteSelectedScene();
  // The frame at `position` becomes the selected scene's picture.
  bool ChoosePicture(std::uint32_t position);
  std::uint32_t NextSceneStart(std::uint32_t position) const;
  std::uint32_t PreviousSceneStart(std::uint32_t position) const;
  // After captions changed elsewhere (the title editor): the list texts and
  // the selected scene are shown again.
  void CaptionsChanged();

  QListWidget* List() const { return list_; }

  // The state the window and the commands read; the pane keeps it.
  SceneEditorState& EditorState() { return state_; }

  // The owner's boxes for the pane's questions and its save failure; the
  // pane's own message boxes while unset.
  std::function<bool(const QString& question)> ConfirmSave;  // true for Yes
  std::function<PromptAnswer(const QString& question)> AskContinue;
  std::function<void(const QString& text)> ReportError;

 signals:
  // The detail pane is to show this scene (null: none).
  void SceneShown(const TSceneClass* scene);
  void PictureChosen(const TSceneClass& scene);
  // Where the player is to go, and the frames it is to play (stop
  // included).
  void SeekRequested(std::uint32_t frame);
  void PlayRangeChanged(std::uint32_t start, std::uint32_t stop);
  void EditorOpenChanged(bool open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowItems();
  void ShowSelected();
  void ReportSaveFailure();
  void Closed();

  std::unique_ptr<SceneListModel> model_;
  std::unique_ptr<VideoFrameAccess> frames_;
  bool framesOpen_ = false;
  SceneContext context_;
  SceneEditorState state_;
  QLabel* label_ = nullptr;
  QListWidget* list_ = nullptr;
};

// The detail pane shows what the list selects, and a click on its picture
// takes the player to that frame.
void ConnectScenePanes(SceneListPane& list, SceneDetailPane& detail);

}  // namespace tavrin::ui

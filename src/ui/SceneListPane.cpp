/*
 * Runs the scene list pane over a SceneListModel and a VideoFrameAccess. A mouse release or
 * move-key release on the list calls SelectScene, which asks the model to select and then emits
 * SeekRequested, SceneShown and PlayRangeChanged. The editing commands call the model and then
 * rebuild the rows with ShowItems. CloseEditor and ContinueBeforeSceneCommand ask through message
 * boxes and then save, reload or close as the answers decide. Closed sets the play range back to
 * the whole video. ConnectScenePanes wires the pane's signals to a SceneDetailPane.
 */
#include "ui/SceneListPane.h"

#include "scenes/SceneClass.h"
#include "scenes/SceneListModel.h"
#include "scenes/VideoFrameAccess.h"
#include "ui/SceneDetailPane.h"
#include "ui/ListKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tavrin::ui {

namespace {

// Falls back to "Tavrin" when the application has no name set.
QString Title() { return QApplication::applicationName().isEmpty() ? QStringLiteral("Tavrin") : QApplication::applicationName(); }

}  // namespace

SceneListPane::SceneListPane(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<SceneListModel>()), frames_(std::make_unique<VideoFrameAccess>()) {
  setObjectName(QStringLiteral("SFrame"));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("LabFichier"));
  label_->setTextFormat(Qt::PlainText);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListScenes"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  // Key events arrive at the list itself and mouse events at its viewport, so both are filtered.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(list_, 1);
  column->addWidget(label_);
}

SceneListPane::~SceneListPane() = default;

// Null when the last LoadVideo could not open the video; callers pass this value on to the model
// as it is.
FrameAccess* SceneListPane::Frames() { return framesOpen_ ? frames_.get() : nullptr; }

void SceneListPane::LoadVideo(const QString& videoPath, const SceneContext& context) {
  context_ = context;
  // Opened again each time: a command may have written the file anew.
  framesOpen_ = frames_->Open(videoPath);
  model_->Load(videoPath, context_);
  ShowItems();
  // The detail pane empties after a load; nothing is selected until OpenEditor or a click.
  emit SceneShown(nullptr);
}

void SceneListPane::OpenEditor() {
  label_->setText(QFileInfo(model_->VideoPath()).fileName());
  state_.Open = true;
  // The first scene is selected only when there is one.
  if (model_->Count() > 0) SelectScene(0);
  list_->setFocus();
  emit EditorOpenChanged(true);
}

bool SceneListPane::CloseEditor() {
  // Yes is the default button. Yes saves; No reloads the scene file and drops the edits.
  if (NeedsSaveQuestion(state_, *model_)) {
    const auto answer = QMessageBox::question(this, Title(), SaveScenesQuestion(model_->VideoPath()),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
      // A failed save returns before Closed, so the editor stays open.
      if (!Save()) return false;
    } else {
      LoadVideo(model_->VideoPath(), context_);
    }
  }
  Closed();
  return true;
}

bool SceneListPane::ContinueBeforeSceneCommand() {
  if (!NeedsContinuePrompt(state_)) return true;
  const auto button = QMessageBox::warning(this, Title(), ContinuePromptText(),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  // Any result other than Yes or No counts as Cancel, including a box closed from its title bar.
  const PromptAnswer answer = button == QMessageBox::Yes  ? PromptAnswer::Yes
                              : button == QMessageBox::No ? PromptAnswer::No
                                                          : PromptAnswer::Cancel;
  // DecideContinue turns the state and the answer into flags. They are applied in this order:
  // save, discard, close.
  const ContinueDecision decision = DecideContinue(state_, answer);
  if (!decision.RunCommand) return false;
  // The command reads the scene file: it must not run on a file the save
  // could not write.
  if (decision.SaveScenes && !Save()) return false;
  // Discarding reloads the scenes from the file, which clears the modified flag.
  if (decision.DiscardScenes) LoadVideo(model_->VideoPath(), context_);
  if (decision.CloseEditor) Closed();
  return true;
}

void SceneListPane::Closed() {
  state_.Open = false;
  label_->clear();
  // The play range goes back to the whole video, 0 to FrameCount, or 0 to 0 when there is no
  // video.
  emit PlayRangeChanged(0, context_.Video ? context_.Video->FrameCount : 0);
  emit EditorOpenChanged(false);
}

bool SceneListPane::Save() {
  // On failure the scenes stay modified and the model's error text is shown.
  if (model_->Save()) return true;
  ReportSaveFailure();
  return false;
}

void SceneListPane::ReportSaveFailure() {
  QMessageBox::critical(this, Title(), QStringLiteral("The scenes could not be saved.\n") + model_->SaveErrorText());
}

int SceneListPane::SelectedIndex() const { return model_->SelectedIndex(); }

void SceneListPane::SelectScene(int index) {
  // The model may refuse, for example an index outside the list; then nothing changes. Otherwise
  // the row's text is read again from the model after selecting.
  if (!model_->Select(index, context_, Frames())) return;
  list_->setCurrentRow(index);
  list_->item(index)->setText(model_->Item(index).Text);
  ShowSelected();
}

void SceneListPane::ShowSelected() {
  const TSceneClass* scene = model_->SelectedScene();
  if (!scene) {
    emit SceneShown(nullptr);
    return;
  }
  // The seek is emitted before SceneShown.
  emit SeekRequested(scene->FirstFrame);
  emit SceneShown(scene);
  // The stop frame is inclusive. FirstFrame 100 and EndFrame 250 give 100 to 249. An empty scene,
  // where EndFrame equals FirstFrame, gives 100 to 100, which also avoids EndFrame - 1 wrapping
  // around at 0.
  emit PlayRangeChanged(scene->FirstFrame, scene->EndFrame > scene->FirstFrame ? scene->EndFrame - 1 : scene->FirstFrame);
}

bool SceneListPane::InsertSceneAt(std::uint32_t position) {
  // The model returns the new scene's index. The rows are rebuilt first so that this row exists
  // before it is selected.
  const std::optional<int> added = model_->InsertScene(position, context_, Frames());
  if (!added) return false;
  ShowItems();
  SelectScene(*added);
  return true;
}

bool SceneListPane::DeleteSelectedScene() {
  if (!model_->DeleteSelectedScene(context_, Frames())) return false;
  // The index is read after the delete, since the model has already moved the selection. Selecting
  // again emits the seek and the play range for it.
  const int selected = model_->SelectedIndex();
  ShowItems();
  SelectScene(selected);
  return true;
}

bool SceneListPane::ChoosePicture(std::uint32_t position) {
  // Without readable frames there is no picture to take, so the call returns false.
  if (!Frames() || !model_->ChoosePicture(position, *Frames())) return false;
  if (const TSceneClass* scene = model_->SelectedScene()) emit PictureChosen(*scene);
  return true;
}

std::uint32_t SceneListPane::NextSceneStart(std::uint32_t position) const {
  // With no video the frame count passed is 0.
  return model_->NextSceneStart(position, context_.Video ? context_.Video->FrameCount : 0);
}

std::uint32_t SceneListPane::PreviousSceneStart(std::uint32_t position) const {
  return model_->PreviousSceneStart(position);
}

void SceneListPane::CaptionsChanged() {
  ShowItems();
  // SceneShown makes the detail pane show the new caption.
  if (model_->SelectedScene()) emit SceneShown(model_->SelectedScene());
}

void SceneListPane::ShowItems() {
  // The selection is read before clear() and restored only when it is still inside the new list.
  const int selected = model_->SelectedIndex();
  list_->clear();
  for (int i = 0; i < model_->Count(); ++i) list_->addItem(model_->Item(i).Text);
  if (selected >= 0 && selected < list_->count()) list_->setCurrentRow(selected);
}

bool SceneListPane::eventFilter(QObject* watched, QEvent* event) {
  // The selection follows the release, by which time the press has moved currentRow; it is -1 when
  // no row was hit.
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    if (list_->currentRow() >= 0) SelectScene(list_->currentRow());
  } else if (watched == list_ && event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Holding an arrow key sends releases marked as auto-repeat, which are skipped, so only the
    // final release selects and seeks. Modified keys are ignored.
    if (key->modifiers() == Qt::NoModifier && IsListMoveKey(key->key()) && !key->isAutoRepeat())
      SelectScene(list_->currentRow());
  }
  // The event is never consumed, so the list still handles it.
  return QWidget::eventFilter(watched, event);
}

void ConnectScenePanes(SceneListPane& list, SceneDetailPane& detail) {
  // Each connection's context is the receiving pane, so the connection ends when either pane is
  // destroyed and the captured references are not used after that.
  QObject::connect(&list, &SceneListPane::SceneShown, &detail,
                   [&list, &detail](const TSceneClass* scene) { detail.ShowScene(scene, list.Context()); });
  QObject::connect(&list, &SceneListPane::PictureChosen, &detail,
                   [&detail](const TSceneClass& scene) { detail.ShowPicture(scene); });
  QObject::connect(&detail, &SceneDetailPane::PictureClicked, &list, [&list] {
    // Only a known, non-negative picture position is sent as a seek, narrowed to a 32-bit frame
    // number.
    if (const std::optional<std::int64_t> frame = list.Model().PicturePosition(); frame && *frame >= 0)
      emit list.SeekRequested(std::uint32_t(*frame));
  });
}

}  // namespace tavrin::ui

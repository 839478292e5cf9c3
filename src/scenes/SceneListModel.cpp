/*
 * Keeps the editor's scenes as SceneItems, each an owned scene plus its list text, together with
 * the video path, the selection and the modified flag. Load replaces the list and clears both the
 * flag and the selection. Select fills a scene's details only the first time it is selected.
 * Splitting and merging first turn the captions into templates, then change the frames, then
 * renumber and expand the captions again, so the captions follow the new numbers. Every edit sets
 * the modified flag, and only Load or a complete Save clears it.
 */
#include "scenes/SceneListModel.h"

#include "scenes/CaptionTemplate.h"
#include "scenes/FrameAccess.h"
#include "scenes/ReadScnFile.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneTimeTexts.h"
#include "scenes/WriteScene.h"

namespace tavrin {
namespace {

// A scene whose end moved: its duration and end texts follow.
void EndMoved(TSceneClass& scene, std::uint32_t end, const SceneContext& context) {
  // The duration is recomputed from end - FirstFrame. A scene whose details are not yet computed
  // gets its end text later, from ComputeSceneDetails.
  scene.EndFrame = end;
  scene.DurationText = SceneDurationText(end - scene.FirstFrame, context);
  if (scene.Computed) scene.EndText = SceneEndText(scene, context.FrameRate());
}

}  // namespace

void SceneListModel::Load(const QString& videoPath, const SceneContext& context) {
  LoadVideoScenes(videoPath, items_, context);
  videoPath_ = videoPath;
  modified_ = false;
  selected_ = -1;
}

bool SceneListModel::Save() {
  saveError_.clear();
  // The scene file keeps its old scenes until the new ones are all written.
  TwriteScene writer(videoPath_, TwriteScene::Replace::WhenComplete);
  // Stops at the first scene the writer refuses. Close is called only when every scene was taken.
  bool whole = true;
  for (const SceneItem& item : items_) {
    if (!writer.AddScene(*item.Scene)) {
      whole = false;
      break;
    }
  }
  if (whole) writer.Close();
  if (!whole || !writer.Ok()) {
    // The writer gives the system's reason; the user is told which file.
    saveError_ = writer.ErrorText().isEmpty()
                     ? QStringLiteral("only %1 of the %2 scenes fit in a scene file").arg(writer.Count()).arg(Count())
                     : writer.ErrorText();
    // The file path is put before the reason.
    saveError_ = writer.Path() + QStringLiteral(": ") + saveError_;
    return false;
  }
  modified_ = false;
  return true;
}

TSceneClass* SceneListModel::SelectedScene() {
  return selected_ >= 0 && selected_ < Count() ? items_[std::size_t(selected_)].Scene.get() : nullptr;
}

bool SceneListModel::Select(int index, const SceneContext& context, FrameAccess* frames) {
  if (index < 0 || index >= Count()) return false;
  selected_ = index;
  TSceneClass& scene = Scene(index);
  // The number is set on selection as well, so a newly selected scene shows its place in the list.
  scene.Number = index + 1;
  if (!scene.Computed) ComputeSceneDetails(scene, context, frames);
  return true;
}

std::optional<int> SceneListModel::InsertScene(std::uint32_t position, const SceneContext& context,
                                               FrameAccess* frames) {
  // found is the first scene that strictly contains the position. For [0,100) and [100,250):
  // position 100 changes nothing, and position 150 gives [100,150) and [150,250).
  int found = -1;
  for (int i = 0; i < Count(); ++i) {
    const TSceneClass& scene = Scene(i);
    if (scene.FirstFrame == position) return std::nullopt;
    if (found < 0 && scene.FirstFrame < position && position < scene.EndFrame) found = i;
  }
  if (found < 0) return std::nullopt;

  // The captions become templates while the old numbers still hold. RenumberAndExpand then fills
  // them in with the new numbers.
  CaptionsToTemplates(context);
  TSceneClass& split = Scene(found);
  const std::uint32_t oldEnd = split.EndFrame;
  EndMoved(split, position, context);
  auto added = std::make_unique<TSceneClass>(position, oldEnd, context);
  added->Title = split.Title + QStringLiteral(" <<");
  added->SubTitle = split.SubTitle;
  ComputeSceneDetails(*added, context, frames);
  // The new item starts with an empty text, which RenumberAndExpand fills in through SetCaption.
  items_.insert(items_.begin() + found + 1, SceneItem{QString(), std::move(added)});
  RenumberAndExpand(context);
  modified_ = true;
  Select(found + 1, context, frames);
  return found + 1;
}

bool SceneListModel::DeleteSelectedScene(const SceneContext& context, FrameAccess* frames) {
  const int index = selected_;
  // Index 0 has no scene before it, and -1 means nothing is selected.
  if (index <= 0 || index >= Count()) return false;
  CaptionsToTemplates(context);
  // The previous scene takes over the deleted scene's end. For example, [0,100) and [100,250)
  // merge into [0,250).
  EndMoved(Scene(index - 1), Scene(index).EndFrame, context);
  items_.erase(items_.begin() + index);
  modified_ = true;
  RenumberAndExpand(context);
  Select(index - 1, context, frames);
  return true;
}

bool SceneListModel::ChoosePicture(std::uint32_t position, FrameAccess& frames) {
  TSceneClass* scene = SelectedScene();
  if (!scene) return false;
  // The offset is signed and counted from the scene's start. For a start of 100 and a position of
  // 90, it is -10.
  scene->ThumbOffset = std::int32_t(std::int64_t(position) - scene->FirstFrame);
  modified_ = true;
  // The offset is kept even when the seek fails; only the picture is left unchanged.
  if (frames.Seek(position)) TakeScenePicture(*scene, frames);
  return true;
}

std::optional<std::int64_t> SceneListModel::PicturePosition() const {
  if (selected_ < 0 || selected_ >= Count()) return std::nullopt;
  const TSceneClass& scene = *items_[std::size_t(selected_)].Scene;
  return std::int64_t(scene.FirstFrame) + scene.ThumbOffset;
}

void SceneListModel::SetCaption(int index, const QString& title, const QString& subTitle) {
  SceneItem& item = items_[std::size_t(index)];
  item.Scene->Title = title;
  item.Scene->SubTitle = subTitle;
  item.Text = SceneItemText(*item.Scene);
}

// The scenes are scanned in list order, and the first start beyond `position` is returned.
std::uint32_t SceneListModel::NextSceneStart(std::uint32_t position, std::uint32_t frameCount) const {
  for (const SceneItem& item : items_)
    if (item.Scene->FirstFrame > position) return item.Scene->FirstFrame;
  return frameCount;
}

// Returns the last start below `position` in list order.
std::uint32_t SceneListModel::PreviousSceneStart(std::uint32_t position) const {
  std::uint32_t previous = 0;
  for (const SceneItem& item : items_)
    if (item.Scene->FirstFrame < position) previous = item.Scene->FirstFrame;
  return previous;
}

void SceneListModel::CaptionsToTemplates(const SceneContext& context) {
  for (SceneItem& item : items_) {
    TSceneClass& scene = *item.Scene;
    scene.Title = CaptionToTemplate(scene.Title, &scene, context);
    scene.SubTitle = CaptionToTemplate(scene.SubTitle, &scene, context);
  }
}

// Numbers the scenes 1, 2, 3 … by list position and expands each title and subtitle again through
// SetCaption.
void SceneListModel::RenumberAndExpand(const SceneContext& context) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TSceneClass& scene = *items_[i].Scene;
    scene.Number = int(i) + 1;
    SetCaption(int(i), ExpandCaption(scene.Title, scene, context), ExpandCaption(scene.SubTitle, scene, context));
  }
}

}  // namespace tavrin

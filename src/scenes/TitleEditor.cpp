/*
 * Holds the two caption templates and moves them between the scene list and the editor. Open turns
 * the selected scene's caption back into templates. Preview and Apply expand the templates for the
 * selected scene, and ApplyToAll expands them for every scene. Every expansion goes through
 * ExpandCaption with the given context.
 */
#include "scenes/TitleEditor.h"

#include "scenes/CaptionTemplate.h"
#include "scenes/SceneDetails.h"
#include "scenes/SceneListModel.h"

namespace tavrin {

void TitleEditor::Open(SceneListModel& list, const SceneContext& context) {
  const TSceneClass* scene = list.SelectedScene();
  TitleTemplate = scene ? CaptionToTemplate(scene->Title, scene, context) : QString();
  SubTitleTemplate = scene ? CaptionToTemplate(scene->SubTitle, scene, context) : QString();
}

QString TitleEditor::Preview(SceneListModel& list, const SceneContext& context) const {
  TSceneClass* scene = list.SelectedScene();
  if (!scene) return {};
  return ExpandCaption(TitleTemplate, *scene, context) + QStringLiteral("\r\n") +
         ExpandCaption(SubTitleTemplate, *scene, context);
}

void TitleEditor::Empty() {
  TitleTemplate.clear();
  SubTitleTemplate.clear();
}

void TitleEditor::Studio() {
  TitleTemplate = QStringLiteral("Scene %N: %D");
  SubTitleTemplate = QStringLiteral("Duration = %U");
}

bool TitleEditor::Apply(SceneListModel& list, const SceneContext& context) const {
  TSceneClass* scene = list.SelectedScene();
  if (!scene) return false;
  list.SetCaption(list.SelectedIndex(), ExpandCaption(TitleTemplate, *scene, context),
                  ExpandCaption(SubTitleTemplate, *scene, context));
  list.MarkModified();
  return true;
}

void TitleEditor::ApplyToAll(SceneListModel& list, const SceneContext& context, FrameAccess* frames) const {
  for (int i = 0; i < list.Count(); ++i) {
    TSceneClass& scene = list.Scene(i);
    // Scenes whose details are missing get them computed first, through frames, so that the
    // template fields have values. Scenes already computed are left as they are.
    if (!scene.Computed) ComputeSceneDetails(scene, context, frames);
    list.SetCaption(i, ExpandCaption(TitleTemplate, scene, context), ExpandCaption(SubTitleTemplate, scene, context));
  }
  // The list is marked modified once, even when it has no scenes.
  list.MarkModified();
}

}  // namespace tavrin

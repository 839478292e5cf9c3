#pragma once
// The title editor's logic: two caption templates (title and subtitle), a
// preview of what they give for the selected scene, and applying them to
// that scene or to every scene of the list.
#include <QString>

namespace tavrin {

class FrameAccess;
class SceneListModel;
struct SceneContext;

class TitleEditor {
 public:
  // The selected scene's caption turned back into templates (both fields
  // empty without a selected scene).
  void Open(SceneListModel& list, const SceneContext& context);

  QString TitleTemplate;
  QString SubTitleTemplate;

  // The two templates expanded for the selected scene, joined by CR LF;
  // empty without a selected scene.
  QString Preview(SceneListModel& list, const SceneContext& context) const;

  void Empty();   // both templates cleared
  void Studio();  // "Scene %N: %D" and "Duration = %U"

  // The selected scene takes the expanded templates as its caption; the
  // list is marked modified. False without a selected scene.
  bool Apply(SceneListModel& list, const SceneContext& context) const;
  // Every scene, in list order, gets its details computed where they are
  // missing and then the templates expanded for it as its caption.
  void ApplyToAll(SceneListModel& list, const SceneContext& context, FrameAccess* frames) const;
};

}  // namespace tavrin

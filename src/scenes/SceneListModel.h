#pragma once
// The scene editor's list of scenes without its widgets: loading a video's
// scenes, selecting, splitting at a frame, merging into the previous scene,
// choosing pictures, captions, jumping between scene starts, the modified
// flag and saving. The panes show what it holds and call it on user input.
#include "scenes/SceneClass.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrin {

class FrameAccess;

class SceneListModel {
 public:
  // The video's scenes by the loading rules of scene files (ReadScnFile.h).
  // Clears the selection and the modified flag.
  void Load(const QString& videoPath, const SceneContext& context);
  // Writes every scene, in list order, to the video's scene file and clears
  // the modified flag. False, with the flag left set and the reason in
  // SaveErrorText, when the file could not be written whole.
  bool Save();
  // Why the last Save failed (the file and the system's reason); empty
  // after a save that succeeded.
  const QString& SaveErrorText() const { return saveError_; }

  const QString& VideoPath() const { return videoPath_; }
  int Count() const { return int(items_.size()); }
  const SceneItem& Item(int index) const { return items_[std::size_t(index)]; }
  TSceneClass& Scene(int index) { return *items_[std::size_t(index)].Scene; }
  bool Modified() const { return modified_; }
  void MarkModified() { modified_ = true; }

  // -1 when no scene is selected.
  int SelectedIndex() const { return selected_; }
  TSceneClass* SelectedScene();

  // Makes a scene the selected one: its number becomes index + 1 and its
  // details are computed if they were not. False (and nothing changes) for
  // an index outside the list.
  bool Select(int index, const SceneContext& context, FrameAccess* frames);

  // Splits the scene that holds `position` strictly inside it: it ends at
  // `position`, and a new scene from there to its old end, titled like it
  // with " <<" added, follows it and becomes the selected one. Captions
  // follow the new numbering. Nothing for a position at a scene's start or
  // outside every scene. The new scene's index, if one was made.
  std::optional<int> InsertScene(std::uint32_t position, const SceneContext& context, FrameAccess* frames);
  // Merges the selected scene into the one before it, which becomes the
  // selected one; captions follow the new numbering. False, with nothing
  // changed, for the first scene or no selection.
  bool DeleteSelectedScene(const SceneContext& context, FrameAccess* frames);

  // The picture of the selected scene becomes the frame at `position`.
  bool ChoosePicture(std::uint32_t position, FrameAccess& frames);
  // The frame shown as the selected scene's picture.
  std::optional<std::int64_t> PicturePosition() const;

  // Sets a scene's caption and renews its list text.
  void SetCaption(int index, const QString& title, const QString& subTitle);

  // The first scene start after `position`, in list order; `frameCount`
  // when there is none.
  std::uint32_t NextSceneStart(std::uint32_t position, std::uint32_t frameCount) const;
  // The last scene start before `position`; 0 when there is none.
  std::uint32_t PreviousSceneStart(std::uint32_t position) const;

 private:
  void CaptionsToTemplates(const SceneContext& context);
  void RenumberAndExpand(const SceneContext& context);

  SceneList items_;
  QString videoPath_;
  QString saveError_;
  bool modified_ = false;
  int selected_ = -1;
};

}  // namespace tavrin

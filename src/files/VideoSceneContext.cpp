/*
 * Copies, from a video of the file list, the fields that the scene texts and the inlay templates
 * read. Each function only reads the video and returns a new value. SceneContextOf fills in the
 * video and leaves the rest of SceneContext at its own defaults.
 */
#include "files/VideoSceneContext.h"

#include "files/AviFichier.h"

namespace tavrin {

CurrentVideo CurrentVideoOf(const TaviFichier& video) {
  CurrentVideo current;
  current.FullName = video.FullName;
  current.FrameRate = video.FrameRate;
  // A frame count of 0 or less becomes 0, so a negative count cannot wrap in the unsigned field.
  current.FrameCount = video.FrameCount > 0 ? std::uint32_t(video.FrameCount) : 0;
  current.Width = video.Width;
  current.Height = video.Height;
  current.Codec = video.Codec;
  current.ImageText = video.ImageText;
  current.AspectText = video.AspectText;
  current.AudioText = video.AudioText;
  return current;
}

SceneContext SceneContextOf(const TaviFichier& video) {
  SceneContext context;
  context.Video = CurrentVideoOf(video);
  return context;
}

filters::TInlayFileFacts InlayFactsOf(const TaviFichier& video) {
  return {video.BaseName, video.Ext,        video.Folder,      video.Codec,
          video.ImageText + video.AspectText, video.AudioFormatText, video.DurationText};
}

}  // namespace tavrin

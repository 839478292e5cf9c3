#pragma once
// Changes the metadata of the DV frames on their way to the file being
// written, in the frame's own buffer: shifts or overwrites the recording
// datecode, marks the picture 16:9 or 4:3, and puts back the header,
// subcode and VAUX blocks the date detector saved from the source frame
// into frames that were decoded and re-encoded (so datecode and timecode
// survive a change of system). The audio blocks are never touched, and the
// picture's only to give a burn-in's frames the source's video segments
// back where the caption is not (KeepSourceVideo); samples that are not
// whole 525/60 or 625/50 frames pass as they are.
//
// Within one frame the steps run in this order: video segments, copy,
// shift, aspect, overwrite; a later step's datecode wins.
#include "base/DateTime.h"
#include "media/TransInPlaceFilter.h"

#include <cstdint>

namespace tavrin::filters {

class Tdv_sceneDetect;
class Tdv_Superposer;

class Tdv_DVheader : public media::TransInPlaceFilter {
 public:
  // `detector`: the date detector upstream in the same pipeline, whose
  // saved blocks of the source frame are copied; it must outlive this.
  explicit Tdv_DVheader(const Tdv_sceneDetect& detector);

  media::Guid ClassId() const override;

  // Interleaved DV, or DV video ("dvsd"); else VFW_E_TYPE_NOT_ACCEPTED.
  media::HRESULT CheckInputType(const media::MediaType& type) override;
  // Always S_OK.
  media::HRESULT Transform(media::MediaSample& sample) override;

  // Days added to every valid datecode; 0 leaves the dates alone.
  void SetDateShift(double days) { DateShift = days; }
  // The datecode written into the next frame when overwriting; each frame
  // written moves it on by one frame duration of that frame's system.
  void SetOverwriteDatecode(TDateTime value);
  TDateTime OverwriteDatecode() const;
  // Every setting back to its initial value (copy the heads, no shift, no
  // aspect change, no overwrite, source packs as copied).
  void ResetSettings();

  // Parameters the owner sets between runs, kept from one run to the next.
  bool CopyHeads = true;
  double DateShift = 0;
  bool SetAspect = false;
  bool AspectWide = false;
  bool Overwrite = false;
  // With CopyHeads: the copied VAUX SOURCE packs name the frame's own
  // system (its 50/60 bit), as a frame re-encoded into the other system
  // must; off, the packs are copied as the source had them.
  bool SourcePackSystem = false;
  // The overlay whose pictures this stage's frames were encoded from, with
  // the detector keeping whole frames (Tdv_sceneDetect::SetKeepFrames): every
  // video segment none of whose macroblocks the inlay touched gets the
  // source frame's bytes back, so that the picture stays bit for bit the
  // source's outside the caption instead of losing a generation. Only for
  // frames of the source's own system and size, one picture per source
  // frame; it must outlive the run.
  const Tdv_Superposer* KeepSourceVideo = nullptr;

 private:
  const Tdv_sceneDetect& detector_;
  // The overwrite clock as its start and the frames written per system
  // since, so that a long run does not pile up rounding errors of adding a
  // frame step to a day count again and again.
  TDateTime overwriteOrigin_ = 0;
  std::int64_t overwritten525_ = 0;
  std::int64_t overwritten625_ = 0;
};

}  // namespace tavrin::filters

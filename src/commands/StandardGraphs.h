#pragma once
// The graphs that decode every picture of a DV file and encode it again:
// the conversion between 625/50 (PAL) and 525/60 (NTSC), and the burn-in,
// which draws the inlay into the pictures. Both keep what the frames carry
// besides the picture: the header rewriter puts the packs of the source
// frame each new frame shows (datecode, timecode, aspect) into it, and the
// sound goes into the new frames whole.
//
// The chain: the DV stream of either layout, the date detector, the
// decoder, the picture stage (the deinterlacer, or the overlay for the
// burn-in), a frame-rate converter when the two systems' rates differ
// (pictures repeated or dropped by time, so the duration is kept), the
// encoder of the target system, the header rewriter, the DV muxer with the
// sound. A type 2 source's sound goes through the two sound converters into
// the muxer and the muxed frames are taken apart again into a type 2 file; a
// type 1 source's sound goes from its DV splitter into the muxer and the
// frames are written as the interleaved stream of a type 1 file.
#include "commands/RemuxGraphs.h"
#include "dv/DvSystem.h"

namespace tavrin::media {
class AudioConverter;
class FrameRateConverter;
}  // namespace tavrin::media

namespace tavrin::commands {

class CommandCatalogue;
class TCdm;

struct ReencodeGraph : WriterGraph {
  // "acm1" and "acm2": attached to every such graph, connected for a type 2
  // source's first and second sound.
  std::shared_ptr<media::AudioConverter> acm1, acm2;
  // "framerate", when the source's rate is not the target's.
  std::shared_ptr<media::FrameRateConverter> rate;
  DvSystem source = DvSystem::System625_50;
  DvSystem target = DvSystem::System625_50;
};

// Builds on `cdm`'s new graph (ResetGraph first) the conversion of `from`
// into `to` in `target`, with the module's deinterlacer ("dv_Deinter"),
// date detector ("dv_SceneDetect") and header rewriter ("dv_DVHeader").
// `threads`: libavcodec's codec threads, 0 for as many as it likes. A
// source that is in `target` already is refused.
ReencodeGraph BuildStandardGraph(TCdm& cdm, const QString& from, const QString& to, DvSystem target,
                                 int threads = 0);

// The burn-in of `from` into `to`: as above with the module's overlay
// ("dv_Superposer") in the deinterlacer's place, encoded in PAL when
// `standard` (the file record's: 0 PAL, 1 NTSC, 2 not determined) is 0,
// else NTSC. In the source's own system, every video segment none of whose
// macroblocks the caption touches keeps the source's bytes (the detector
// keeps each frame whole, the header rewriter puts them back), so the
// picture outside the caption is the source's bit for bit.
ReencodeGraph BuildOverlayGraph(TCdm& cdm, const QString& from, const QString& to, int standard, int threads = 0);

// The work of "Convert in NTSC", "Convert in Pal" and "Inlay in the video":
// their graphs, and the settings of the header rewriter, the overlay and
// the sound converters after the build.
void AddStandardCommands(CommandCatalogue& catalogue);

}  // namespace tavrin::commands

#pragma once
// DV frames in files that are no AVI: raw DV (frames back to back, as
// cameras, dvgrab and ffmpeg's dv muxer write them) and the DV track of a
// QuickTime (MOV) or Matroska (MKV) file. Each gives the place and size of
// its whole frames in the file, from which the AVI reader presents the file
// as one interleaved DV stream; the container's own sound track is not
// used, since the sound is in the frames.
#include "avi/AviReaderTypes.h"
#include "dv/DvSystem.h"

#include <optional>
#include <vector>

namespace tavrin {
class ByteSource;

struct DvFrameList {
  DvSystem system = DvSystem::System625_50;
  std::vector<AviIndexEntry> frames;  // offset and size; start and key left as they come
  // Where the readable frames end early (garbage, a frame cut short, a
  // change of system, an entry that is no DV frame), said once.
  std::vector<AviReadError> warnings;
};

// What the first bytes say the file is: RawDv when it starts with a DV
// frame's head, Mov or Mkv by their signatures, else None (an AVI too).
// Reads a few hundred bytes.
AviContainer SniffDvContainer(ByteSource& source);

// The whole frames of raw DV, by the header of each frame (its system gives
// its size; no frame is read whole). The walk stops at bytes that are no
// frame head, at a frame of the other system or one cut short by the end
// of the file, with a warning. An error when not even the first frame is
// whole. Throws IoError when the source cannot be read.
AviReadError ScanRawDv(ByteSource& source, DvFrameList* out);

// The frames of the first DV video track of a MOV or MKV, through
// libavformat (opened when first needed): a MOV's sample table gives them
// without reading the data; a Matroska file is read through once. Every
// frame's place is checked against the DV header found there. An error for
// a file libavformat cannot read, without a DV track or whose first frame
// is no DV frame. Throws IoError when the source cannot be read.
AviReadError IndexDvTrack(ByteSource& source, AviContainer container, DvFrameList* out);

}  // namespace tavrin

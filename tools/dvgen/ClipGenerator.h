#pragma once
// Writes a whole generated clip: each frame's picture from the encoder, its
// sound, timecode, recording date and aspect, stored as raw DV or in one of
// the two AVI layouts.
#include "ClipProgram.h"

namespace tavrin::dvgen {

// Writes options.output, replacing an existing file. Throws IoError when the
// file cannot be written and std::runtime_error when encoding fails; a file
// left unfinished is removed.
void GenerateClip(const ClipOptions& options);

}  // namespace tavrin::dvgen

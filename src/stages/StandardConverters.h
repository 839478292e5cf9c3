#pragma once
// The converters a rendered connection may insert, in the order they are
// tried: the video decoder (any codec libavcodec reads from AVI), the DV
// splitter (its video output first, so interleaved DV reaches a decoder), the
// colour space converter, the audio decoder and the sound converter.
#include "media/Graph.h"

namespace tavrin::media {

std::span<const ConverterKind> StandardConverters();

}  // namespace tavrin::media

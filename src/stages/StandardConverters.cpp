/*
 * Builds the fixed list of converter kinds a rendered connection may insert. Each entry pairs a
 * display name with a factory that makes a new filter of that kind, and the array's order is the
 * order they are tried.
 */
#include "stages/StandardConverters.h"

#include "stages/AudioConverter.h"
#include "stages/AudioDecoderFilter.h"
#include "stages/ColourConverter.h"
#include "stages/DvSplitter.h"
#include "stages/VideoDecoderFilter.h"

namespace tavrin::media {
namespace {

template <class F>
std::shared_ptr<Filter> Make() {
  return std::make_shared<F>();
}

const ConverterKind kConverters[] = {
    {"Video Decoder", Make<VideoDecoderFilter>},
    {"DV Splitter", Make<DvSplitter>},
    {"Colour Space Converter", Make<ColourConverter>},
    {"Audio Decoder", Make<AudioDecoderFilter>},
    {"Audio Converter", Make<AudioConverter>},
};

}  // namespace

std::span<const ConverterKind> StandardConverters() { return kConverters; }

}  // namespace tavrin::media

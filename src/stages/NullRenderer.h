#pragma once
// Consumes and discards a stream of any type (pin "In"). Holds the first
// sample while paused, like any picture renderer, so that a paused pipeline
// ending here stands still.
#include "media/RendererBase.h"

namespace tavrin::media {

class NullRenderer final : public RendererBase {
 public:
  NullRenderer();
  HRESULT Pause() override;

  // Samples taken since the pipeline last left the stopped state.
  std::int64_t SamplesRendered() const { return rendered_; }

 protected:
  HRESULT CheckMediaType(const MediaType& type) override;
  HRESULT RenderSample(MediaSample& sample) override;

 private:
  std::atomic<std::int64_t> rendered_{0};
};

}  // namespace tavrin::media

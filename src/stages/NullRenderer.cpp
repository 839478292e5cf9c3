/*
 * Counts each sample and discards it; Pause from the stopped state resets the count, so it covers
 * one run.
 */
#include "stages/NullRenderer.h"

namespace tavrin::media {

NullRenderer::NullRenderer() : RendererBase(QStringLiteral("In"), true) {}

HRESULT NullRenderer::CheckMediaType(const MediaType&) { return S_OK; }

HRESULT NullRenderer::RenderSample(MediaSample&) {
  ++rendered_;
  return S_OK;
}

HRESULT NullRenderer::Pause() {
  if (State() == FilterState::Stopped) rendered_ = 0;
  return RendererBase::Pause();
}

}  // namespace tavrin::media

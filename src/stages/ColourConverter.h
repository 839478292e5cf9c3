#pragma once
// Converts uncompressed pictures between colour formats with libswscale:
// RGB (24, 32, 16 bits), YUY2, UYVY or I420 in; 32-bit or 24-bit RGB out, in
// that order of preference, at the same size. Pins "Input" and "XForm Out".
#include "media/TransformFilter.h"

struct SwsContext;

namespace tavrin::media {

class ColourConverter final : public TransformFilter {
 public:
  ColourConverter();
  ~ColourConverter() override;

  HRESULT CheckInputType(const MediaType& type) override;
  HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
  HRESULT GetMediaType(int position, MediaType* type) override;
  HRESULT DecideBufferSize(SampleAllocator& allocator, AllocatorProperties* request) override;
  HRESULT Transform(MediaSample& in, MediaSample& out) override;

 private:
  SwsContext* scaler_ = nullptr;
};

}  // namespace tavrin::media

#pragma once
// The start of a file pipeline: names the file whose bytes the stage after
// it (the AVI splitter) reads itself, in file order, on its streaming thread.
// One output pin ("Output") of MEDIATYPE_Stream, subtype MEDIASUBTYPE_Avi
// for a file the AVI reader opens: a RIFF AVI, and raw DV or a MOV or MKV,
// which it shows as a type 1 AVI.
#include "media/Filter.h"

namespace tavrin::media {

class AsyncFileSource final : public Filter {
 public:
  AsyncFileSource();

  // VFW_E_NOT_FOUND for a file that cannot be opened for reading (with the
  // system's reason as the stage's failure), VFW_E_WRONG_STATE while the
  // output is connected.
  HRESULT Load(const QString& path);
  const QString& FileName() const { return path_; }

  HRESULT CheckPinType(Pin& pin, const MediaType& type) override;
  HRESULT GetPinType(Pin& pin, int position, MediaType* type) override;
  HRESULT DecidePinBuffers(OutputPin& pin, SampleAllocator& allocator, const AllocatorProperties& downstream) override;

 private:
  QString path_;
  MediaType type_;
};

}  // namespace tavrin::media

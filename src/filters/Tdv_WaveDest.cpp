/*
 * Passes uncompressed sound through unchanged and builds the WAV file around it. StartStreaming
 * reserves room for a header of 28 bytes plus the input's format block. Transform stamps each
 * output sample with the file offset it belongs at, and Receive undoes the count for any sample
 * not passed on. StopStreaming then fills in the RIFF, fmt and data chunks with the sizes counted,
 * and writes them at offset 0 of the downstream pin's byte stream. Stop reports that write's
 * result.
 */
#include "filters/Tdv_WaveDest.h"

#include "filters/FilterIdentity.h"
#include "media/ByteStream.h"
#include "media/SampleAllocator.h"

#include <cstring>
#include <limits>

namespace tavrin::filters {

using namespace tavrin::media;

namespace {

// What a pin answers when it has no byte stream to give.
constexpr HRESULT kNoInterface = MakeResult(0x80004002);

void PutTag(std::uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

// Little-endian, as RIFF sizes are stored: 0x12345678 becomes bytes 78 56 34 12.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

Tdv_WaveDest::Tdv_WaveDest() : TransformFilter(QStringLiteral("In"), QStringLiteral("Out")) {}

Guid Tdv_WaveDest::ClassId() const { return kWaveDestIdentity.classId; }

HRESULT Tdv_WaveDest::CheckInputType(const MediaType& type) {
  return type.formatType == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
}

HRESULT Tdv_WaveDest::CheckTransform(const MediaType& in, const MediaType&) {
  // The input was checked when it connected; only a failure refuses here.
  const HRESULT hr = CheckInputType(in);
  return Failed(hr) ? hr : S_OK;
}

HRESULT Tdv_WaveDest::CheckPinType(Pin& pin, const MediaType& type) {
  if (pin.Direction() == PinDirection::Output)
    return type.majorType == MEDIATYPE_Stream && type.subtype == MEDIASUBTYPE_WAVE ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  // A refusal that is not a failure code must still refuse the connection.
  return CheckInputType(type) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Tdv_WaveDest::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  // Only position 0 exists: one byte-stream type of WAVE subtype with no format block.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = MediaType{};
  type->majorType = MEDIATYPE_Stream;
  type->subtype = MEDIASUBTYPE_WAVE;
  type->formatType = FORMAT_None;
  return S_OK;
}

HRESULT Tdv_WaveDest::DecideBufferSize(SampleAllocator& allocator, AllocatorProperties*) {
  if (!Input()->IsConnected() || !Input()->Allocator()) return E_UNEXPECTED;
  AllocatorProperties want;
  want.buffers = 1;
  want.align = 1;
  // One output buffer as large as the input's buffers, so any input sample fits in a single copy;
  // an allocator that grants less fails the connection.
  want.bufferSize = Input()->Allocator()->GetProperties().bufferSize;
  AllocatorProperties got;
  const HRESULT hr = allocator.SetProperties(want, &got);
  if (Failed(hr)) return hr;
  return got.buffers < want.buffers || got.bufferSize < want.bufferSize ? E_FAIL : S_OK;
}

HRESULT Tdv_WaveDest::StartStreaming() {
  const std::size_t n = Input()->ConnectionType().format.size();
  // Header layout: "RIFF", size, "WAVE", "fmt ", size, the format block, "data", size, which is 28
  // bytes plus the block. An 18-byte block gives a 46-byte header.
  if (n > std::numeric_limits<std::uint32_t>::max() - 28) return E_FAIL;
  headerSize_ = std::uint32_t(n + 28);
  dataSize_ = 0;
  header_.assign(headerSize_, 0);
  return S_OK;
}

HRESULT Tdv_WaveDest::Receive(MediaSample& sample) {
  const std::uint32_t before = dataSize_;
  const HRESULT hr = TransformFilter::Receive(sample);
  // A dropped or refused sample takes no room in the file.
  if (hr != S_OK) dataSize_ = before;
  return hr;
}

HRESULT Tdv_WaveDest::Transform(MediaSample& in, MediaSample& out) {
  const std::int32_t len = in.GetActualDataLength();
  if (len > out.GetSize()) return E_FAIL;
  if (len > 0) std::memcpy(out.GetPointer(), in.GetPointer(), std::size_t(len));
  if (Failed(out.SetActualDataLength(len))) return E_FAIL;
  // The output time carries the byte offset in the file rather than a time. With a 46-byte header
  // and 1000 bytes already passed, the next sample starts at 1046.
  const std::uint64_t pos = std::uint64_t(headerSize_) + dataSize_;
  // The RIFF sizes are 32-bit: the file may not pass 4 GiB.
  if (pos + std::uint64_t(len) > std::numeric_limits<std::uint32_t>::max()) return E_FAIL;
  const std::int64_t start = std::int64_t(pos);
  const std::int64_t stop = start + len;
  out.SetTime(&start, &stop);
  dataSize_ += std::uint32_t(len);
  return S_OK;
}

HRESULT Tdv_WaveDest::StopStreaming() {
  Pin* peer = Output()->ConnectedTo();
  if (!peer) return headerResult_ = E_FAIL;
  // The peer of an output pin is an input pin; its byte stream is where the file writer puts the
  // bytes.
  ByteStream* stream = static_cast<InputPin*>(peer)->Stream();
  if (!stream) return headerResult_ = kNoInterface;
  std::uint8_t* h = header_.data();
  const std::uint32_t n = headerSize_ - 28;
  const std::vector<std::uint8_t>& format = Input()->ConnectionType().format;
  PutTag(h, "RIFF");
  // The RIFF size counts everything after its own 8 bytes of tag and size.
  PutU32(h + 4, dataSize_ + headerSize_ - 8);
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  PutU32(h + 16, n);
  if (n > 0) std::memcpy(h + 20, format.data(), n);
  PutTag(h + 20 + n, "data");
  PutU32(h + 24 + n, dataSize_);
  HRESULT hr = stream->Seek(0);
  if (Succeeded(hr)) hr = stream->Write(header_);
  return headerResult_ = hr;
}

HRESULT Tdv_WaveDest::Stop() {
  // Cleared before the base Stop, so a header failure from an earlier run is not reported again.
  headerResult_ = S_OK;
  const HRESULT hr = TransformFilter::Stop();
  return Failed(hr) ? hr : headerResult_;
}

}  // namespace tavrin::filters

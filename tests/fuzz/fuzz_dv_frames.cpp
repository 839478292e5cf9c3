// The frame walk of raw DV and the DV track of MOV and MKV over arbitrary
// bytes: whatever comes back must be whole frames of one system inside the
// data, in file order for raw DV.
#include "avi/DvContainers.h"
#include "base/ByteSource.h"
#include "dv/DvSystem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const AviContainer kind = SniffDvContainer(source);
  if (kind == AviContainer::None) return 0;
  DvFrameList list;
  const AviReadError error = kind == AviContainer::RawDv ? ScanRawDv(source, &list) : IndexDvTrack(source, kind, &list);
  if (error) {
    if (!list.frames.empty()) __builtin_trap();
    return 0;
  }
  if (list.frames.empty()) __builtin_trap();
  const std::uint32_t frameSize = std::uint32_t(DvSystemFacts(list.system).frameSize);
  std::int64_t previousEnd = 0;
  for (const AviIndexEntry& e : list.frames) {
    if (e.size != frameSize || e.offset < 0 || e.offset + e.size > source.Size()) __builtin_trap();
    if (kind == AviContainer::RawDv && e.offset != previousEnd) __builtin_trap();
    previousEnd = e.offset + e.size;
  }
  return 0;
}

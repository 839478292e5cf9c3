// The walk that locates the video stream's codec and rate fields.
#include "avi/VideoHeaderFields.h"
#include "base/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const tavrin::VideoHeaderLocations at = tavrin::LocateVideoHeaderFields(source);
  // Every located field lies inside the file.
  for (std::int64_t pos : {at.HandlerPos, at.ScalePos, at.CompressionPos})
    if (pos >= 0 && pos + 4 > std::int64_t(size)) std::abort();
  return 0;
}

// The structural AVI header parse over arbitrary bytes.
#include "avi/AviParam.h"
#include "base/ByteSource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const tavrin::TAviParam avi(source);
  (void)avi.CodecFourCC();
  return 0;
}

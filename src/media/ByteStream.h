#pragma once
// A seekable byte stream into a file being written: how a stage that must
// come back to the start of its output (the WAV writer's header) reaches the
// file writer down the stream.
#include "media/HResult.h"

#include <cstdint>
#include <span>

namespace tavrin::media {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Moves the write position to `offset` bytes from the start.
  virtual HRESULT Seek(std::int64_t offset) = 0;
  // Writes at the write position and moves it past the bytes.
  virtual HRESULT Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace tavrin::media

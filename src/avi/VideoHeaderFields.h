#pragma once
// Where the video stream's codec and frame-rate fields lie in an AVI file, and
// the in-place reads and writes of exactly those bytes.
#include "base/FourCC.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace tavrin {
class ByteSource;

struct VideoHeaderLocations {
  std::int64_t HandlerPos = -1;      // fccHandler of the video stream header
  std::int64_t ScalePos = -1;        // dwScale of that header; dwRate follows
  std::int64_t CompressionPos = -1;  // biCompression of the video stream format
};

// Called once per chunk visited, so that a walk on the UI thread can let the
// window process its events.
using WalkYield = std::function<void()>;

// Walks the whole chunk tree (sizes past the end of the file are cut to it);
// with several video streams the last one wins. All -1 for a file that
// cannot be opened or read; the reads and edits below report that instead.
VideoHeaderLocations LocateVideoHeaderFields(const QString& fileName, const WalkYield& yield = {});
VideoHeaderLocations LocateVideoHeaderFields(ByteSource& source, const WalkYield& yield = {});

// The fccHandler of the video stream, 0 when there is none. Throws IoError
// when the file cannot be opened or read.
FourCC ReadCodecFourCC(const QString& fileName);

// Writes `code` at the located fccHandler and biCompression. False when the
// file cannot be opened, read (while the fields are located) or written, or
// is no RIFF file (nothing is written then),
// with the file and the system's reason in `error` when given; a file
// without the fields is left as it is and counts as done.
bool WriteCodecFourCC(const QString& fileName, FourCC code, QString* error = nullptr);

// Writes dwScale = 1000000 / fps (rounded half to even) and dwRate = 1000000
// into the video stream header. Throws IoError when the file cannot be
// opened, read (while the fields are located) or written, or is no RIFF
// file (nothing is written then), and
// std::invalid_argument for a rate that cannot be stored.
void WriteVideoFrameRate(const QString& fileName, double framesPerSecond);

}  // namespace tavrin

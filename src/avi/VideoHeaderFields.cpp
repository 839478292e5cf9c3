#include "avi/VideoHeaderFields.h"

#include "avi/RiffCursor.h"
#include "base/ByteSource.h"
#include "base/IoError.h"

#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace tavrin {
namespace {

using namespace avi;

class Locator {
 public:
  Locator(ByteSource& source, const WalkYield& yield) : cur_(source), yield_(yield) {}

  VideoHeaderLocations Run() {
    std::int64_t remaining = cur_.FileSize();
    while (remaining > 0) {
      const std::int64_t used = Visit(true, 0);
      if (eof_ || used == 8) break;
      remaining -= used;
    }
    return found_;
  }

 private:
  // Returns the bytes the chunk accounts for (header included).
  std::int64_t Visit(bool topLevel, int depth) {
    if (yield_) yield_();
    std::uint32_t id = 0, size32 = 0;
    if (!cur_.ReadU32(&id) || !cur_.ReadU32(&size32)) {
      eof_ = true;
      return 0;
    }
    if (topLevel && id != kRiff) return 8;
    std::int64_t size = std::int64_t(size32) + (size32 & 1);  // the pad byte belongs to the chunk
    const std::int64_t payload = cur_.Position();
    size = std::min(size, cur_.BytesLeft());
    const std::int64_t used = size + 8;
    if (size == 0) return used;

    if ((id == kRiff || id == kList) && depth < kMaxListDepth) {
      std::uint32_t type;
      if (!cur_.ReadU32(&type)) {
        eof_ = true;
        return used;
      }
      std::int64_t left = size - 4;
      if (type != kMovi) {
        while (left > 7) {
          const std::int64_t child = Visit(false, depth + 1);
          if (eof_ || child > left) return used;
          left -= child;
        }
      }
    } else if (id == kStrh) {
      std::uint8_t header[56];
      if (!cur_.Read(header, sizeof header)) {
        eof_ = true;
        return used;
      }
      lastStreamType_ = Le32(header);
      // A field is only located where the chunk holds it: writing past a
      // short chunk would damage the chunk after it.
      if (lastStreamType_ == kVids || lastStreamType_ == kIavs) {
        if (size >= 8) found_.HandlerPos = payload + 4;
        if (size >= 28) found_.ScalePos = payload + 20;
      }
    } else if (id == kStrf && lastStreamType_ == kVids && size >= 20) {
      found_.CompressionPos = payload + 16;
    }
    cur_.Seek(payload + size);
    return used;
  }

  RiffCursor cur_;
  const WalkYield& yield_;
  VideoHeaderLocations found_;
  FourCC lastStreamType_ = 0;
  bool eof_ = false;
};

// The fields of a file that is about to be read or edited: a file that cannot
// be opened or read throws IoError with the system's reason, where the
// lenient locator above would answer "nothing found" and an edit would then
// quietly write nothing. An edit of a file that is no RIFF file (raw DV, a
// MOV or MKV the reader also opens) is refused the same way: it has no
// header to change, and reporting success would be a lie.
VideoHeaderLocations LocateForEdit(const QString& fileName, bool forWrite) {
  FileSource source(fileName);
  if (forWrite) {
    std::uint8_t head[4] = {};
    if (source.ReadAt(0, head, 4) != 4 || Le32(head) != kRiff)
      throw IoError(fileName, QStringLiteral("not an AVI (RIFF) file: it has no header whose codec or frame rate could be changed in place"));
  }
  return Locator(source, {}).Run();
}

void WriteLe32(FilePatcher& file, std::int64_t offset, std::uint32_t value) {
  const std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                             std::uint8_t(value >> 24)};
  file.WriteAt(offset, b, 4);
}

}  // namespace

VideoHeaderLocations LocateVideoHeaderFields(ByteSource& source, const WalkYield& yield) {
  return Locator(source, yield).Run();
}

VideoHeaderLocations LocateVideoHeaderFields(const QString& fileName, const WalkYield& yield) {
  if (!QFileInfo::exists(fileName)) return {};
  try {
    FileSource source(fileName);
    return LocateVideoHeaderFields(source, yield);
  } catch (const std::exception&) {
    return {};
  }
}

FourCC ReadCodecFourCC(const QString& fileName) {
  const VideoHeaderLocations at = LocateForEdit(fileName, false);
  FileSource source(fileName);
  if (at.HandlerPos < 0) return 0;
  std::uint8_t b[4] = {};
  if (source.ReadAt(at.HandlerPos, b, 4) != 4) return 0;
  return Le32(b);
}

bool WriteCodecFourCC(const QString& fileName, FourCC code, QString* error) {
  try {
    const VideoHeaderLocations at = LocateForEdit(fileName, true);
    FilePatcher file(fileName);
    if (at.HandlerPos >= 0) WriteLe32(file, at.HandlerPos, code);
    if (at.CompressionPos >= 0) WriteLe32(file, at.CompressionPos, code);
    file.Sync();
    return true;
  } catch (const IoError& e) {
    if (error) *error = e.Text();
    return false;
  }
}

void WriteVideoFrameRate(const QString& fileName, double framesPerSecond) {
  constexpr double kRate = 1000000.0;
  const double scale = std::nearbyint(kRate / framesPerSecond);  // default rounding: half to even
  if (!(framesPerSecond > 0) || !(scale >= 1 && scale <= 4294967295.0))
    throw std::invalid_argument("frame rate out of range: " + std::to_string(framesPerSecond));
  const VideoHeaderLocations at = LocateForEdit(fileName, true);
  FilePatcher file(fileName);
  if (at.ScalePos < 0) return;
  WriteLe32(file, at.ScalePos, std::uint32_t(scale));
  WriteLe32(file, at.ScalePos + 4, std::uint32_t(kRate));
  file.Sync();
}

}  // namespace tavrin

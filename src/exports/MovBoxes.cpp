#include "exports/MovBoxes.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin::exports {
namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint64_t Be64(const std::uint8_t* p) { return std::uint64_t(Be32(p)) << 32 | Be32(p + 4); }

struct Box {
  char type[4];
  std::uint64_t payload = 0;  // offset of the payload from the parent's start
  std::uint64_t end = 0;      // offset just past the box
};

// The box at `at` of a parent `size` bytes long: a 32-bit size and a type;
// size 1 means a 64-bit size follows, size 0 that the box runs to the
// parent's end. None when the box does not fit in the parent.
std::optional<Box> BoxAt(const std::uint8_t* data, std::uint64_t size, std::uint64_t at) {
  if (size < 8 || at > size - 8) return std::nullopt;
  Box box;
  std::memcpy(box.type, data + at + 4, 4);
  std::uint64_t length = Be32(data + at);
  box.payload = at + 8;
  if (length == 1) {
    if (size < 16 || at > size - 16) return std::nullopt;
    length = Be64(data + at + 8);
    box.payload = at + 16;
  } else if (length == 0) {
    length = size - at;
  }
  if (length < box.payload - at || length > size - at) return std::nullopt;
  box.end = at + length;
  return box;
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

}  // namespace

std::optional<std::size_t> TrackEnabledByte(std::span<const std::uint8_t> moov, std::uint32_t trackId) {
  const std::uint8_t* data = moov.data();
  const std::uint64_t size = moov.size();
  for (std::uint64_t at = 0; at < size;) {
    const std::optional<Box> trak = BoxAt(data, size, at);
    if (!trak) break;
    at = trak->end;
    if (!Is(*trak, "trak")) continue;
    const std::uint8_t* inner = data + trak->payload;
    const std::uint64_t innerSize = trak->end - trak->payload;
    for (std::uint64_t in = 0; in < innerSize;) {
      const std::optional<Box> box = BoxAt(inner, innerSize, in);
      if (!box) break;
      in = box->end;
      if (!Is(*box, "tkhd")) continue;
      // version (1 byte), flags (3), then creation and modification times
      // of 4 bytes each (8 in version 1), then the track id.
      const std::uint64_t length = box->end - box->payload;
      if (length < 4) break;
      const std::uint8_t* p = inner + box->payload;
      const std::uint64_t idAt = p[0] == 1 ? 20 : 12;
      if (length < idAt + 4) break;
      if (Be32(p + idAt) == trackId) return std::size_t(trak->payload + box->payload + 3);
      break;
    }
  }
  return std::nullopt;
}

QString ClearTrackEnabled(const QString& path, std::uint32_t trackId) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return file.errorString();
  // The top level: find "moov" by reading each box's header only, as the
  // media data before it may be gigabytes.
  const std::int64_t fileSize = file.size();
  std::int64_t at = 0;
  while (at + 8 <= fileSize) {
    std::uint8_t head[16] = {};
    if (!file.seek(at) || file.read(reinterpret_cast<char*>(head), 16) < 8) return file.errorString();
    const std::int64_t available = std::min<std::int64_t>(16, fileSize - at);
    std::uint64_t length = Be32(head);
    if (length == 1) {
      if (available < 16) break;
      length = Be64(head + 8);
    } else if (length == 0) {
      length = std::uint64_t(fileSize - at);
    }
    const std::uint64_t headSize = Be32(head) == 1 ? 16 : 8;
    if (length < headSize || length > std::uint64_t(fileSize - at)) break;
    if (std::memcmp(head + 4, "moov", 4) == 0) {
      std::vector<std::uint8_t> moov(length - headSize);
      if (!file.seek(at + std::int64_t(headSize)) ||
          file.read(reinterpret_cast<char*>(moov.data()), std::int64_t(moov.size())) != std::int64_t(moov.size()))
        return file.errorString();
      const std::optional<std::size_t> flags = TrackEnabledByte(moov, trackId);
      if (!flags) break;
      const char cleared = char(moov[*flags] & ~1u);
      if (!file.seek(at + std::int64_t(headSize) + std::int64_t(*flags)) || file.write(&cleared, 1) != 1 || !file.flush())
        return file.errorString();
      return {};
    }
    at += std::int64_t(length);
  }
  return QStringLiteral("no header of track %1 in the written file").arg(trackId);
}

}  // namespace tavrin::exports

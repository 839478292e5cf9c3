#pragma once
// The boxes (atoms) of a QuickTime / MP4 file, walked only as far as a track
// header: enough to turn a track off after libavformat wrote the file.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrin::exports {

// Inside the payload of a "moov" box: the offset of the flags byte that
// holds the "enabled" bit (bit 0 of the 24-bit flags) in the "tkhd" of the
// track `trackId`; none when no such track header lies whole inside `moov`.
// Box sizes are checked against their parent; nothing is read outside it.
std::optional<std::size_t> TrackEnabledByte(std::span<const std::uint8_t> moov, std::uint32_t trackId);

// Clears that bit in the file at `path`, in place. Empty on success, else
// why it could not (an unreadable file, no such track).
QString ClearTrackEnabled(const QString& path, std::uint32_t trackId);

}  // namespace tavrin::exports

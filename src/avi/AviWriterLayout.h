#pragma once
// What the AVI writer keeps about its streams and samples, and the bytes of
// the chunks it builds from that: the header block (everything in front of the
// first sample) and the index chunks that end each RIFF form. Used by
// AviWriter.cpp only.
#include "avi/AviWriter.h"

#include <QByteArray>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::avilayout {

// One entry of a stream's super index: where one of its ix## chunks is.
struct SuperIndexEntry {
  std::int64_t offset = 0;  // of the ix## chunk header
  std::uint32_t size = 0;   // of the chunk, header included
  std::uint32_t duration = 0;  // stream units the chunk covers
};

struct StreamState {
  AviStreamSpec stream;
  FourCC chunkId = 0;  // "##dc" and the like
  FourCC indexId = 0;  // "ix##"
  bool isVideo = false;  // "vids" or "iavs": the stream whose samples are the file's frames
  // Whole file.
  std::uint64_t samples = 0;
  std::uint64_t bytes = 0;
  std::uint32_t maxSize = 0;
  // The RIFF form being written.
  std::uint64_t formSamples = 0;
  std::uint64_t formBytes = 0;
  std::vector<SuperIndexEntry> superIndex;  // of the completed forms

  std::uint64_t Units() const { return stream.sampleSize ? bytes / stream.sampleSize : samples; }
  std::uint64_t FormUnits() const { return stream.sampleSize ? formBytes / stream.sampleSize : formSamples; }
};

// A sample of the RIFF form being written, in file order.
struct SampleEntry {
  std::int64_t offset = 0;  // of the chunk header
  std::uint32_t size = 0;   // of the data
  std::uint8_t stream = 0;
  bool key = true;

  // Where the chunk ends, pad byte included.
  std::int64_t End() const { return offset + 8 + size + (size & 1); }
};

struct InfoEntry {
  FourCC id = 0;
  QByteArray text;  // UTF-8, without the terminating zero
};

// Everything the header block says.
struct HeaderFacts {
  std::span<const StreamState> streams;
  std::span<const InfoEntry> info;
  std::uint32_t superIndexEntries = 0;
  int videoStream = -1;  // the stream that counts frames, -1 without streams
  std::uint64_t firstFormFrames = 0;  // frames in the first RIFF form
  std::int64_t firstMoviEnd = 0;      // end of the first "movi" list (its ix## chunks included)
  std::int64_t firstFormEnd = 0;      // end of the first RIFF form (its idx1 included)
};

// Bytes from the start of the file to the first sample; the "movi" FOURCC of
// the first form is the last four.
std::size_t HeaderSize(std::span<const StreamState> streams, std::span<const InfoEntry> info,
                       std::uint32_t superIndexEntries);
// Replaces `out` with the header block.
void RenderHeader(const HeaderFacts& facts, std::vector<std::uint8_t>& out);

inline constexpr std::int64_t kStandardIndexHead = 32;  // chunk header and the 24-byte index head
inline constexpr std::int64_t kStandardIndexEntry = 8;
inline constexpr std::int64_t kIdx1Entry = 16;

// Appends the ix## chunk of `stream` over the samples of one form; entry
// offsets count from `base`.
void AppendStandardIndex(const StreamState& stream, int streamNumber, std::span<const SampleEntry> samples,
                         std::int64_t base, std::vector<std::uint8_t>& out);
// Appends the idx1 chunk; offsets count from `moviFourCC`, the position of
// the "movi" list type of the first form.
void AppendIdx1(std::span<const StreamState> streams, std::span<const SampleEntry> samples,
                std::int64_t moviFourCC, std::vector<std::uint8_t>& out);

}  // namespace tavrin::avilayout

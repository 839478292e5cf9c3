#pragma once
// Finding every sample of every stream of an AVI file: from the OpenDML
// indexes, from "idx1", or by walking the "movi" lists when neither can be
// trusted. Used by AviReader once the header walk has found where these
// pieces lie.
#include "avi/AviReaderTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin {
class ByteSource;
}

namespace tavrin {

// A chunk's payload as the header walk found it.
struct AviChunkSpan {
  std::int64_t offset = 0;  // first payload byte
  std::int64_t size = 0;    // payload bytes the file holds, at most what the header claims
  bool truncated = false;   // the header claims more than its parent or the file holds
};

// The data of one "movi" list: from just past its "movi" FourCC to its end
// (cut to the end of its form and of the file).
struct AviMoviList {
  std::int64_t fourCCOffset = 0;  // where "movi" stands: idx1 offsets count from here
  std::int64_t end = 0;
  int form = 0;  // 0 for the "AVI " form, 1.. for the "AVIX" forms after it
};

struct AviLayout {
  std::int64_t fileSize = 0;
  std::vector<AviMoviList> movis;                    // in file order
  std::optional<AviChunkSpan> idx1;                  // of the first form
  std::vector<std::optional<AviChunkSpan>> indexes;  // "indx" of each stream, in stream order
};

using AviSampleLists = std::vector<std::vector<AviIndexEntry>>;

// Fills one sample list per stream (`layout.indexes.size()` of them) with
// offsets and sizes, taking the first usable of: the OpenDML indexes (when
// every stream has one), idx1 (when the file has no AVIX form), the movi
// scan. Each index passed over adds a warning. Throws IoError only when the
// source cannot be read.
AviIndexSource BuildAviIndex(ByteSource& source, const AviLayout& layout, AviSampleLists* samples,
                             std::vector<AviReadError>* warnings);

// Whether the four bytes could be a chunk id: printable ASCII only. Bytes
// that are not stop a walk instead of being read as a chunk of some size.
bool IsChunkId(FourCC id);

// The stream number of a chunk id "##xx" (two decimal digits first), or -1
// for ids that name no stream's sample: "ix##" and "##ix" index chunks,
// "##pc" palette changes, anything else.
int StreamOfChunkId(FourCC id);

}  // namespace tavrin

#include "avi/AviIndex.h"

#include "avi/AviStructs.h"
#include "avi/RiffCursor.h"
#include "base/ByteSource.h"

#include <algorithm>

namespace tavrin {
namespace {

using namespace avi;

constexpr std::int64_t kIdx1EntrySize = 16;  // ckid, dwFlags, dwChunkOffset, dwChunkLength

// OpenDML index chunks ("indx" in a stream list, "ix##" in a movi list) share
// a 24-byte head:
//   0  wLongsPerEntry   4 in a super index, 2 in a standard index (3 for the
//                       field index of interlaced codecs, whose extra dword we skip)
//   2  bIndexSubType
//   3  bIndexType       0 = index of indexes, 1 = index of chunks
//   4  nEntriesInUse
//   8  dwChunkId        the "##xx" id of the stream's chunks
//  12  super index: 3 reserved dwords; standard index: qwBaseOffset, 1 reserved dword
// A super index entry is qwOffset (of the ix## chunk header), dwSize, dwDuration.
// A standard index entry is dwOffset (of the data, from qwBaseOffset) and
// dwSize, whose top bit marks a frame that is not a key frame.
constexpr std::int64_t kOdmlHeadSize = std::int64_t(kOdmlIndexHeadSize);
constexpr std::int64_t kSuperEntrySize = 16;

// Indexes are read in blocks of this size: the index of a 10 GB DV file
// (about 80000 entries) takes a few reads, not one per entry.
constexpr std::int64_t kBlockBytes = 1 << 20;
// The entry that decides the idx1 base is nearly always among the first few.
constexpr std::int64_t kIdx1BaseBlockBytes = 4096;

class IndexBuilder {
 public:
  IndexBuilder(ByteSource& source, const AviLayout& layout, std::vector<AviReadError>* warnings)
      : source_(source),
        layout_(layout),
        warnings_(*warnings),
        streams_(int(layout.indexes.size())),
        // Every sample needs at least its 8-byte chunk header in the file; an
        // index that lists far more samples than that lies (or repeats itself).
        maxEntries_(layout.fileSize / 8 + 1024) {}

  AviIndexSource Build(AviSampleLists* out) {
    out->assign(size_t(streams_), {});
    const bool anyIndx =
        std::any_of(layout_.indexes.begin(), layout_.indexes.end(), [](const auto& span) { return span.has_value(); });
    if (anyIndx) {
      if (ReadOpenDml(out)) return AviIndexSource::OpenDml;
      out->assign(size_t(streams_), {});
    }
    if (layout_.idx1) {
      if (ReadIdx1(*layout_.idx1, out)) return AviIndexSource::Idx1;
      out->assign(size_t(streams_), {});
    }
    for (const AviMoviList& movi : layout_.movis) ScanList(movi.fourCCOffset + 4, movi.end, 0, out);
    return AviIndexSource::MoviScan;
  }

 private:
  bool Reject(std::int64_t offset, const QString& text) {
    warnings_.push_back({AviReadErrc::BadIndex, offset, text});
    return false;
  }

  // Calls `fn(record)` for `count` records of `stride` bytes from `offset`,
  // reading blocks of up to `blockBytes`; false when the file ends first or
  // `fn` says stop.
  template <typename Fn>
  bool ForEachRecord(std::int64_t offset, std::int64_t count, std::int64_t stride, Fn fn,
                     std::int64_t blockBytes = kBlockBytes) {
    const std::int64_t perBlock = std::max<std::int64_t>(1, blockBytes / stride);
    while (count > 0) {
      const std::int64_t n = std::min(count, perBlock);
      block_.resize(size_t(n * stride));
      if (source_.ReadAt(offset, block_.data(), n * stride) != n * stride) return false;
      for (std::int64_t i = 0; i < n; ++i)
        if (!fn(block_.data() + i * stride)) return false;
      offset += n * stride;
      count -= n;
    }
    return true;
  }

  // Does a chunk of stream `stream` with exactly `size` bytes start 8 bytes
  // before `dataOffset`?
  bool ChunkMatches(std::int64_t dataOffset, int stream, std::uint32_t size) {
    std::uint8_t head[8];
    if (dataOffset < 8 || source_.ReadAt(dataOffset - 8, head, 8) != 8) return false;
    return StreamOfChunkId(Le32(head)) == stream && Le32(head + 4) == size;
  }

  // The checks every index passes before it is used: every sample inside the
  // file, and the first and last samples of the stream at chunks of that
  // stream. Checking every entry would cost a read per sample.
  bool Verify(int stream, const std::vector<AviIndexEntry>& entries, const QString& what) {
    const AviIndexEntry* first = nullptr;
    const AviIndexEntry* last = nullptr;
    for (const AviIndexEntry& e : entries) {
      if (e.size == 0) continue;
      if (e.offset < 8 || e.offset > layout_.fileSize - std::int64_t(e.size))
        return Reject(e.offset, QStringLiteral("%1: a sample of stream %2 at byte %3 lies past the end of the file")
                                    .arg(what)
                                    .arg(stream)
                                    .arg(e.offset));
      if (!first) first = &e;
      last = &e;
    }
    for (const AviIndexEntry* e : {first, last}) {
      if (e && !ChunkMatches(e->offset, stream, e->size))
        return Reject(e->offset - 8, QStringLiteral("%1: no chunk of stream %2 with %3 bytes at byte %4")
                                         .arg(what)
                                         .arg(stream)
                                         .arg(e->size)
                                         .arg(e->offset - 8));
    }
    return true;
  }

  // ---- OpenDML ----

  bool ReadOpenDml(AviSampleLists* out) {
    for (int s = 0; s < streams_; ++s) {
      const auto& indx = layout_.indexes[size_t(s)];
      if (!indx) return Reject(-1, QStringLiteral("stream %1 has no OpenDML index").arg(s));
      if (!ReadOdmlChunk(s, *indx, true, out)) return false;
      if (!Verify(s, (*out)[size_t(s)], QStringLiteral("OpenDML index"))) return false;
    }
    return true;
  }

  // One "indx" or "ix##" payload; `allowSuper` for the "indx" of a stream list,
  // which may be a super index or (rarely) a standard index itself. Errors
  // name the offset of the index chunk's header.
  bool ReadOdmlChunk(int stream, const AviChunkSpan& span, bool allowSuper, AviSampleLists* out) {
    const std::int64_t at = span.offset - 8;
    std::uint8_t h[kOdmlHeadSize];
    if (span.truncated || span.size < kOdmlHeadSize || source_.ReadAt(span.offset, h, kOdmlHeadSize) != kOdmlHeadSize)
      return Reject(at, QStringLiteral("OpenDML index of stream %1 at byte %2 is cut short").arg(stream).arg(at));
    const std::int64_t stride = 4 * std::int64_t(Le16(h));
    const std::uint8_t type = h[3];
    const std::int64_t count = Le32(h + 4);
    if (stride > 0 && count > (span.size - kOdmlHeadSize) / stride)
      return Reject(
          at, QStringLiteral("OpenDML index at byte %1 claims %2 entries, more than it holds").arg(at).arg(count));
    if (type == kIndexOfIndexes && allowSuper && stride == kSuperEntrySize)
      return ReadSuperIndex(stream, at, count, out);
    if (type == kIndexOfChunks && stride >= 8) {
      if (StreamOfChunkId(Le32(h + 8)) != stream)
        return Reject(at, QStringLiteral("OpenDML index at byte %1 is not one of stream %2").arg(at).arg(stream));
      return ReadStandardIndex(stream, at, Le64(h + 12), count, stride, out);
    }
    return Reject(at, QStringLiteral("OpenDML index at byte %1 has an unknown layout").arg(at));
  }

  // `at`: the "indx" chunk header; its entries follow the 8-byte chunk
  // header and the 24-byte index head.
  bool ReadSuperIndex(int stream, std::int64_t at, std::int64_t count, AviSampleLists* out) {
    // A super index is small (dvgrab reserves room for 2014 entries); its
    // entries are gathered first because reading them reuses the block buffer.
    std::vector<std::int64_t> chunks;
    const bool read = ForEachRecord(at + 8 + kOdmlHeadSize, count, kSuperEntrySize, [&](const std::uint8_t* e) {
      chunks.push_back(std::int64_t(std::min<std::uint64_t>(Le64(e), std::uint64_t(layout_.fileSize))));
      return true;
    });
    if (!read) return Reject(at, QStringLiteral("OpenDML super index at byte %1 is cut short").arg(at));
    for (const std::int64_t chunk : chunks) {
      std::uint8_t head[8];
      if (source_.ReadAt(chunk, head, 8) != 8)
        return Reject(chunk, QStringLiteral("OpenDML index chunk at byte %1 lies past the end of the file").arg(chunk));
      const std::int64_t size = Le32(head + 4);
      const AviChunkSpan span{chunk + 8, std::min(size, layout_.fileSize - chunk - 8),
                              size > layout_.fileSize - chunk - 8};
      if (!ReadOdmlChunk(stream, span, false, out)) return false;
    }
    return true;
  }

  // `at`: the index chunk header, as in ReadSuperIndex.
  bool ReadStandardIndex(int stream, std::int64_t at, std::uint64_t base, std::int64_t count, std::int64_t stride,
                         AviSampleLists* out) {
    if (base > std::uint64_t(layout_.fileSize))
      return Reject(at, QStringLiteral("OpenDML index at byte %1 has its base past the end of the file").arg(at));
    if (total_ + count > maxEntries_)
      return Reject(at, QStringLiteral("OpenDML index at byte %1 lists more samples than the file can hold").arg(at));
    total_ += count;
    std::vector<AviIndexEntry>& entries = (*out)[size_t(stream)];
    const size_t firstOfChunk = entries.size();
    entries.reserve(firstOfChunk + size_t(count));
    const bool read = ForEachRecord(at + 8 + kOdmlHeadSize, count, stride, [&](const std::uint8_t* e) {
      const std::uint32_t size = Le32(e + 4);
      entries.push_back({std::int64_t(base) + Le32(e), 0, size & ~kOdmlNotKeyFrame, (size & kOdmlNotKeyFrame) == 0});
      return true;
    });
    if (!read) return Reject(at, QStringLiteral("OpenDML index at byte %1 is cut short").arg(at));
    // One spot check per index chunk: each covers its own RIFF form, and a
    // wrong base offset shows at its first sample.
    const auto firstData = std::find_if(entries.begin() + std::ptrdiff_t(firstOfChunk), entries.end(),
                                        [](const AviIndexEntry& e) { return e.size > 0; });
    if (firstData != entries.end() && !ChunkMatches(firstData->offset, stream, firstData->size))
      return Reject(firstData->offset - 8, QStringLiteral("OpenDML index at byte %1 points at byte %2, where no chunk "
                                                          "of stream %3 starts")
                                               .arg(at)
                                               .arg(firstData->offset - 8)
                                               .arg(stream));
    return true;
  }

  // ---- idx1 ----

  bool ReadIdx1(const AviChunkSpan& idx1, AviSampleLists* out) {
    const std::int64_t at = idx1.offset - 8;
    if (idx1.truncated) return Reject(at, QStringLiteral("idx1 at byte %1 is cut short").arg(at));
    if (std::any_of(layout_.movis.begin(), layout_.movis.end(), [](const AviMoviList& m) { return m.form > 0; }))
      return Reject(at, QStringLiteral("idx1 covers the first RIFF form only, the file has more"));
    const std::int64_t count = idx1.size / kIdx1EntrySize;
    const std::optional<std::int64_t> base = Idx1Base(idx1.offset, count);
    if (!base) return Reject(at, QStringLiteral("idx1 at byte %1 points at no chunk of its streams").arg(at));
    const bool read = ForEachRecord(idx1.offset, count, kIdx1EntrySize, [&](const std::uint8_t* e) {
      const int s = Idx1Stream(e);
      if (s >= 0)
        (*out)[size_t(s)].push_back({*base + Le32(e + 8) + 8, 0, Le32(e + 12), (Le32(e + 4) & kAviifKeyFrame) != 0});
      return true;
    });
    if (!read) return Reject(at, QStringLiteral("idx1 at byte %1 is cut short").arg(at));
    for (int s = 0; s < streams_; ++s)
      if (!Verify(s, (*out)[size_t(s)], QStringLiteral("idx1"))) return false;
    return true;
  }

  int Idx1Stream(const std::uint8_t* entry) const {
    if (Le32(entry + 4) & kAviifList) return -1;
    const int s = StreamOfChunkId(Le32(entry));
    return s < streams_ ? s : -1;
  }

  // idx1 offsets point at chunk headers. Video for Windows, ffmpeg and dvgrab
  // count them from the "movi" FourCC of the first movi list; some older
  // capture tools wrote absolute file offsets instead. As other readers do,
  // the first entry with data decides: whichever base puts a chunk of its
  // stream and size there. dvgrab's OpenDML files begin idx1 with an entry
  // "7Fxx" of no stream, which is passed over like any entry of no stream.
  std::optional<std::int64_t> Idx1Base(std::int64_t offset, std::int64_t count) {
    std::optional<std::int64_t> base;
    ForEachRecord(
        offset, count, kIdx1EntrySize,
        [&](const std::uint8_t* e) {
          const int s = Idx1Stream(e);
          if (s < 0 || Le32(e + 12) == 0) return true;
          const bool relative = !layout_.movis.empty();
          for (const std::int64_t candidate : {relative ? layout_.movis.front().fourCCOffset : -1, std::int64_t(0)}) {
            if (candidate >= 0 && ChunkMatches(candidate + Le32(e + 8) + 8, s, Le32(e + 12))) {
              base = candidate;
              break;
            }
          }
          return false;  // only the first such entry is looked at
        },
        kIdx1BaseBlockBytes);
    return base;
  }

  // ---- movi scan ----

  void ScanList(std::int64_t pos, std::int64_t end, int depth, AviSampleLists* out) {
    while (end - pos >= 8) {
      std::uint8_t head[12];
      if (source_.ReadAt(pos, head, 12) < 8) return;
      const FourCC id = Le32(head);
      const std::int64_t size = Le32(head + 4);
      const std::int64_t data = pos + 8;
      if (!IsChunkId(id)) {
        warnings_.push_back(
            {AviReadErrc::BadChunk, pos,
             QStringLiteral("no chunk header at byte %1; the rest of its movi list is passed over").arg(pos)});
        return;
      }
      if (size > end - data) {
        warnings_.push_back({AviReadErrc::Truncated, pos,
                             QStringLiteral("chunk at byte %1 claims %2 bytes, its movi list holds %3")
                                 .arg(pos)
                                 .arg(size)
                                 .arg(end - data)});
        return;
      }
      if (id == kList) {
        if (size >= 4 && depth < kMaxListDepth && Le32(head + 8) == kRec)
          ScanList(data + 4, data + size, depth + 1, out);
      } else {
        const int s = StreamOfChunkId(id);
        // A scan learns nothing of key frames; every sample counts as one.
        if (s >= 0 && s < streams_) (*out)[size_t(s)].push_back({data, 0, std::uint32_t(size), true});
      }
      pos = data + size + (size & 1);
    }
  }

  ByteSource& source_;
  const AviLayout& layout_;
  std::vector<AviReadError>& warnings_;
  const int streams_;
  const std::int64_t maxEntries_;
  std::int64_t total_ = 0;
  std::vector<std::uint8_t> block_;
};

}  // namespace

bool IsChunkId(FourCC id) {
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t c = std::uint8_t(id >> (8 * i));
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

int StreamOfChunkId(FourCC id) {
  const char c[4] = {char(id), char(id >> 8), char(id >> 16), char(id >> 24)};
  if (c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9') return -1;
  if ((c[2] == 'i' && c[3] == 'x') || (c[2] == 'p' && c[3] == 'c')) return -1;
  return (c[0] - '0') * 10 + (c[1] - '0');
}

AviIndexSource BuildAviIndex(ByteSource& source, const AviLayout& layout, AviSampleLists* samples,
                             std::vector<AviReadError>* warnings) {
  return IndexBuilder(source, layout, warnings).Build(samples);
}

}  // namespace tavrin

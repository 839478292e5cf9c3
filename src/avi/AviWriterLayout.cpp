#include "avi/AviWriterLayout.h"

#include "avi/AviStructs.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace tavrin::avilayout {
namespace {

using namespace avi;

// dmlh holds dwTotalFrames and 61 reserved dwords.
constexpr std::size_t kDmlhSize = 248;
// The head of an OpenDML index, after its chunk header: wLongsPerEntry,
// bIndexSubType, bIndexType, nEntriesInUse, dwChunkId, then 12 bytes (3
// reserved dwords in a super index; qwBaseOffset and one reserved dword in a
// standard index).
constexpr std::size_t kIndexHead = kOdmlIndexHeadSize;
constexpr std::size_t kSuperEntry = 16;  // qwOffset, dwSize, dwDuration

std::uint32_t Clamp32(std::uint64_t v) { return std::uint32_t(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); }
std::size_t Padded(std::size_t n) { return n + (n & 1); }

// Appends little-endian values and chunks to a byte vector; a chunk's size
// is filled in when it ends.
class Bytes {
 public:
  explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}

  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) { Put<2>(v); }
  void U32(std::uint32_t v) { Put<4>(v); }
  void U64(std::uint64_t v) { Put<8>(v); }
  void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  void Data(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // One of the fixed header structures, written by its own Write.
  template <std::size_t N, class Struct>
  void Fixed(const Struct& s) {
    const std::size_t at = out_.size();
    out_.resize(at + N);
    s.Write(std::span<std::uint8_t, N>(out_.data() + at, N));
  }

  // Returns where the size field is, for End.
  std::size_t Begin(FourCC id) {
    U32(id);
    const std::size_t sizeAt = out_.size();
    U32(0);
    return sizeAt;
  }
  std::size_t BeginList(FourCC listId, FourCC type) {
    const std::size_t sizeAt = Begin(listId);
    U32(type);
    return sizeAt;
  }
  void End(std::size_t sizeAt) {
    const std::size_t size = out_.size() - sizeAt - 4;
    PutLe32(out_.data() + sizeAt, std::uint32_t(size));
    if (size & 1) U8(0);
  }

 private:
  template <int N>
  void Put(std::uint64_t v) {
    for (int i = 0; i < N; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

std::size_t StreamListSize(const StreamState& s, std::uint32_t superIndexEntries) {
  // LIST strl, strh, strf, then the super index and the JUNK after it, which
  // together always take kIndexHead + superIndexEntries entries and two
  // chunk headers.
  return 12 + (8 + AviStreamHeader::kSize) + 8 + Padded(s.stream.format.size()) + 8 + kIndexHead + 8 +
         kSuperEntry * superIndexEntries;
}

std::size_t InfoListSize(std::span<const InfoEntry> info) {
  if (info.empty()) return 0;
  std::size_t size = 12;
  for (const InfoEntry& e : info) size += 8 + Padded(std::size_t(e.text.size()) + 1);
  return size;
}

std::uint32_t MaxBytesPerSec(std::span<const StreamState> streams) {
  std::uint64_t total = 0;
  for (const StreamState& s : streams) {
    // Fixed-size units (PCM) flow at their own rate; anything else is taken
    // at its largest sample per unit of time.
    const std::uint64_t unitBytes = s.stream.sampleSize ? s.stream.sampleSize : s.maxSize;
    total += (unitBytes * s.stream.rate + s.stream.scale - 1) / s.stream.scale;
  }
  return Clamp32(total);
}

void WriteMainHeader(Bytes& b, const HeaderFacts& f) {
  AviMainHeader h;
  if (f.videoStream >= 0) {
    const AviStreamSpec& v = f.streams[std::size_t(f.videoStream)].stream;
    h.microSecPerFrame = Clamp32((std::uint64_t(v.scale) * 1000000 + v.rate / 2) / v.rate);
    h.width = v.width;
    h.height = v.height;
  }
  h.maxBytesPerSec = MaxBytesPerSec(f.streams);
  h.flags = kAvifHasIndex | kAvifTrustCkType | (f.streams.size() > 1 ? kAvifIsInterleaved : 0);
  h.totalFrames = Clamp32(f.firstFormFrames);
  h.streams = std::uint32_t(f.streams.size());
  for (const StreamState& s : f.streams) h.suggestedBufferSize = std::max(h.suggestedBufferSize, s.maxSize);
  const std::size_t at = b.Begin(kAvih);
  b.Fixed<AviMainHeader::kSize>(h);
  b.End(at);
}

void WriteStreamList(Bytes& b, const StreamState& s, std::uint32_t superIndexEntries) {
  const std::size_t list = b.BeginList(kList, kStrl);

  AviStreamHeader h;
  h.type = s.stream.type;
  h.handler = s.stream.handler;
  h.scale = s.stream.scale;
  h.rate = s.stream.rate;
  h.length = Clamp32(s.Units());
  h.suggestedBufferSize = s.maxSize;
  h.quality = 0xFFFFFFFFu;  // -1: the driver's default
  h.sampleSize = s.stream.sampleSize;
  h.frameRight = std::int16_t(s.stream.width);
  h.frameBottom = std::int16_t(s.stream.height);
  std::size_t at = b.Begin(kStrh);
  b.Fixed<AviStreamHeader::kSize>(h);
  b.End(at);

  at = b.Begin(kStrf);
  b.Data(s.stream.format);
  b.End(at);

  const std::size_t used = s.superIndex.size();
  assert(used <= superIndexEntries);
  at = b.Begin(kIndx);
  b.U16(4);  // longs per entry
  b.U8(0);
  b.U8(kIndexOfIndexes);
  b.U32(std::uint32_t(used));
  b.U32(s.chunkId);
  b.Zeros(12);
  for (const SuperIndexEntry& e : s.superIndex) {
    b.U64(std::uint64_t(e.offset));
    b.U32(e.size);
    b.U32(e.duration);
  }
  b.End(at);
  // The room of the entries not used yet, so the header keeps its size as
  // the file grows.
  at = b.Begin(kJunk);
  b.Zeros(kSuperEntry * (superIndexEntries - used));
  b.End(at);

  b.End(list);
}

}  // namespace

std::size_t HeaderSize(std::span<const StreamState> streams, std::span<const InfoEntry> info,
                       std::uint32_t superIndexEntries) {
  std::size_t size = 12 + 12 + 8 + AviMainHeader::kSize;  // RIFF AVI, LIST hdrl, avih
  for (const StreamState& s : streams) size += StreamListSize(s, superIndexEntries);
  size += 12 + 8 + kDmlhSize;  // LIST odml, dmlh
  size += InfoListSize(info);
  return size + 12;  // LIST movi
}

void RenderHeader(const HeaderFacts& f, std::vector<std::uint8_t>& out) {
  out.clear();
  const std::size_t size = HeaderSize(f.streams, f.info, f.superIndexEntries);
  out.reserve(size);
  Bytes b(out);

  b.U32(kRiff);
  b.U32(std::uint32_t(f.firstFormEnd - 8));
  b.U32(kAvi);

  const std::size_t hdrl = b.BeginList(kList, kHdrl);
  WriteMainHeader(b, f);
  for (const StreamState& s : f.streams) WriteStreamList(b, s, f.superIndexEntries);
  const std::size_t odml = b.BeginList(kList, kOdml);
  const std::size_t dmlh = b.Begin(kDmlh);
  b.U32(f.videoStream >= 0 ? Clamp32(f.streams[std::size_t(f.videoStream)].samples) : 0);
  b.Zeros(kDmlhSize - 4);
  b.End(dmlh);
  b.End(odml);
  b.End(hdrl);

  if (!f.info.empty()) {
    const std::size_t list = b.BeginList(kList, kInfo);
    for (const InfoEntry& e : f.info) {
      const std::size_t at = b.Begin(e.id);
      b.Data({reinterpret_cast<const std::uint8_t*>(e.text.constData()), std::size_t(e.text.size())});
      b.U8(0);
      b.End(at);
    }
    b.End(list);
  }

  // The movi list's size counts from its type field to the end of the list.
  b.U32(kList);
  b.U32(std::uint32_t(f.firstMoviEnd - std::int64_t(size) + 4));
  b.U32(kMovi);
  assert(out.size() == size);
}

void AppendStandardIndex(const StreamState& stream, int streamNumber, std::span<const SampleEntry> samples,
                         std::int64_t base, std::vector<std::uint8_t>& out) {
  Bytes b(out);
  const std::size_t at = b.Begin(stream.indexId);
  b.U16(2);  // longs per entry
  b.U8(0);
  b.U8(kIndexOfChunks);
  b.U32(std::uint32_t(stream.formSamples));
  b.U32(stream.chunkId);
  b.U64(std::uint64_t(base));
  b.U32(0);
  for (const SampleEntry& e : samples) {
    if (e.stream != streamNumber) continue;
    // Offsets point at the data, past the chunk header.
    b.U32(std::uint32_t(e.offset + 8 - base));
    b.U32(e.size | (e.key ? 0 : kOdmlNotKeyFrame));
  }
  b.End(at);
}

void AppendIdx1(std::span<const StreamState> streams, std::span<const SampleEntry> samples, std::int64_t moviFourCC,
                std::vector<std::uint8_t>& out) {
  Bytes b(out);
  const std::size_t at = b.Begin(kIdx1);
  for (const SampleEntry& e : samples) {
    b.U32(streams[e.stream].chunkId);
    b.U32(e.key ? kAviifKeyFrame : 0);
    // Offsets point at the chunk header and count from the "movi" FOURCC.
    b.U32(std::uint32_t(e.offset - moviFourCC));
    b.U32(e.size);
  }
  b.End(at);
}

}  // namespace tavrin::avilayout

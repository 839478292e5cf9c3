/*
 * Opens an AVI file, or a DV stream in raw, MOV or MKV form, and answers which streams it holds,
 * where each sample lies and when each sample plays. HeaderWalk walks the RIFF forms into a
 * Headers record: main header, stream lists, INFO text, and the layout of idx1, indx and movi
 * lists. Load moves these into the reader, hands the layout to BuildAviIndex for per-stream sample
 * lists, picks the first video stream and runs ComputeTiming. When the file has no RIFF AVI form,
 * LoadDvFrames builds the headers of a one-stream DV AVI instead. Open must succeed before the
 * queries mean anything; Close empties every member, and a failed Open always ends in Close.
 */
#include "avi/AviReader.h"

#include "avi/AviStructs.h"
#include "avi/RiffCursor.h"
#include "base/ByteSource.h"
#include "base/TextFile.h"
#include "avi/AviIndex.h"
#include "avi/AviWriterDv.h"
#include "avi/DvContainers.h"

#include <algorithm>
#include <limits>

namespace tavrin {
namespace {

using namespace avi;

constexpr FourCC kStrn = MakeFourCC('s', 't', 'r', 'n');
// No real format or text comes near these; a chunk that claims more is cut.
constexpr std::int64_t kMaxFormatBytes = 1 << 20;
constexpr std::int64_t kMaxTextBytes = 1 << 16;
// Chunk ids carry the stream number in two decimal digits.
constexpr std::size_t kMaxStreams = 100;

// Used so that units × scale × 10^7 cannot overflow before the division by rate.
__extension__ using Int128 = __int128;
constexpr std::int64_t kUnitsPerSecond = 10000000;  // 100-ns units

// The SD DV codecs whose "vids" format may carry a DVINFO after the
// BITMAPINFOHEADER, compared without case ("dvsd" and "DVSD" both occur).
bool IsDvFourCC(FourCC code) {
  // Setting bit 0x20 of each byte turns 'A'–'Z' into 'a'–'z' and leaves digits as they are, since
  // '0'–'9' (0x30–0x39) already have that bit: "DV25" becomes "dv25".
  const FourCC lower = code | 0x20202020u;  // lowers letters, leaves digits alone
  return lower == kDvsd || lower == MakeFourCC('d', 'v', '2', '5') || lower == MakeFourCC('d', 'v', 's', 'l');
}

struct ChunkAt {
  FourCC id = 0;
  std::int64_t data = 0;      // of the payload
  std::uint32_t claimed = 0;  // the size field
  std::int64_t size = 0;      // payload bytes inside the parent
  // Zero unless all 12 header bytes were read and four payload bytes fit in the parent; IsList
  // then fails for the chunk.
  FourCC listType = 0;        // of a LIST whose first payload bytes lie inside the parent
  bool truncated = false;
};

// What the walk over the RIFF forms finds.
struct Headers {
  bool hasHeaderList = false;
  AviMainHeader mainHeader;
  std::optional<std::uint32_t> odmlTotalFrames;
  std::vector<AviStreamInfo> streams;
  std::vector<AviInfoEntry> info;
  AviLayout layout;
  std::vector<AviReadError> warnings;
  // Load takes the larger of this and the file size as the declared size.
  std::int64_t declaredEnd = 0;  // the furthest end a RIFF form's size gives
};

// Walks the "AVI " form and the "AVIX" forms after it: header list, INFO,
// idx1 and where each movi list lies. Each level's chunks are bounded by
// their parent and by the file; movi lists are passed with one step.
class HeaderWalk {
 public:
  HeaderWalk(ByteSource& source, Headers& out) : source_(source), out_(out) { out_.layout.fileSize = source.Size(); }

  AviReadError Run() {
    const std::int64_t fileSize = out_.layout.fileSize;
    std::int64_t pos = 0;
    for (int form = 0;; ++form) {
      std::uint8_t h[12];
      // Fewer than 12 bytes left, or a short read, means no further form can start here.
      const bool formHead = fileSize - pos >= 12 && source_.ReadAt(pos, h, 12) == 12;
      // The first form must be "AVI " and each later one "AVIX"; a bad first form gives NotAvi,
      // which makes Load try the DV containers, while a bad later one ends the walk with a
      // warning.
      if (!formHead || Le32(h) != kRiff || Le32(h + 8) != (form == 0 ? kAvi : kAvix)) {
        if (form == 0) return {AviReadErrc::NotAvi, 0, QStringLiteral("the file does not start with a RIFF AVI form")};
        if (!formHead) break;
        Warn(AviReadErrc::BadChunk, pos,
             QStringLiteral("no AVIX form at byte %1; the rest of the file is passed over").arg(pos));
        break;
      }
      const std::uint32_t claimed = Le32(h + 4);
      std::int64_t end = pos + 8 + claimed;
      // A size below 4 was never written: it says nothing of where the file ends.
      if (claimed >= 4) out_.declaredEnd = std::max(out_.declaredEnd, end);
      // A file of 1000 bytes whose form at 0 claims 2000 gives end 2008; it is warned about and
      // cut to 1000.
      if (claimed < 4 || end > fileSize) {
        // A form whose size was never written, or a file cut short: the form
        // runs to the end of the file.
        Warn(AviReadErrc::Truncated, pos,
             QStringLiteral("the RIFF form at byte %1 claims %2 bytes, the file holds %3")
                 .arg(pos)
                 .arg(claimed)
                 .arg(fileSize - pos - 8));
        end = fileSize;
      }
      WalkForm(form, pos + 12, end);
      // Forms start on even bytes: an end of 1001 puts the next form at 1002.
      pos = end + (end & 1);
    }
    // Only form 0 can set this, since WalkForm ignores header lists in AVIX forms.
    if (!out_.hasHeaderList) return {AviReadErrc::NoHeaderList, 12, QStringLiteral("the file has no AVI header list")};
    if (out_.streams.empty()) return {AviReadErrc::NoStreams, 12, QStringLiteral("the AVI header lists no stream")};
    return {};
  }

 private:
  void Warn(AviReadErrc code, std::int64_t offset, const QString& text) {
    out_.warnings.push_back({code, offset, text});
  }

  // Calls `fn(chunk)` for each chunk from `pos` to `end` while it returns
  // true. Stops at bytes that cannot be a chunk header and after a chunk
  // that claims more than is left.
  template <typename Fn>
  void ForEachChild(std::int64_t pos, std::int64_t end, Fn fn) {
    while (end - pos >= 8) {
      std::uint8_t h[12];
      // Twelve bytes are asked for so that a LIST's type comes with its header; near the end of
      // the file as few as 8 may arrive.
      const std::int64_t got = source_.ReadAt(pos, h, 12);
      if (got < 8) return;
      ChunkAt c;
      c.id = Le32(h);
      c.data = pos + 8;
      c.claimed = Le32(h + 4);
      if (!IsChunkId(c.id)) {
        Warn(AviReadErrc::BadChunk, pos,
             QStringLiteral("no chunk header at byte %1; the rest of its list is passed over").arg(pos));
        return;
      }
      // With 100 bytes left in the parent and a claim of 150, size becomes 100 and the chunk is
      // marked truncated.
      c.truncated = std::int64_t(c.claimed) > end - c.data;
      c.size = std::min<std::int64_t>(c.claimed, end - c.data);
      if (c.truncated)
        Warn(AviReadErrc::Truncated, pos,
             QStringLiteral("the chunk at byte %1 claims %2 bytes, its list holds %3")
                 .arg(pos)
                 .arg(c.claimed)
                 .arg(c.size));
      if (c.id == kList && got == 12 && end - c.data >= 4) c.listType = Le32(h + 8);
      // A truncated chunk fills the rest of its parent, so nothing can follow it.
      if (!fn(c) || c.truncated) return;
      // Next header after the payload and its pad byte: payload at 20 of size 5 puts the next
      // chunk at 26.
      pos = c.data + c.size + (c.size & 1);
    }
  }

  // The size test keeps the list type inside the payload, so children start at data + 4.
  bool IsList(const ChunkAt& c, FourCC type) const { return c.id == kList && c.listType == type && c.size >= 4; }

  // The first `count` payload bytes, zeros where the chunk has fewer.
  void ReadPayload(const ChunkAt& c, std::uint8_t* buffer, std::int64_t count) {
    // Zeroing first lets a short strh or avih parse with zeros in the fields it lacks.
    std::fill(buffer, buffer + count, std::uint8_t(0));
    source_.ReadAt(c.data, buffer, std::min(c.size, count));
  }

  QString ReadText(const ChunkAt& c) {
    // Capped at kMaxTextBytes, then shrunk to what was read and cut at the first NUL.
    QByteArray bytes(qsizetype(std::min(c.size, kMaxTextBytes)), '\0');
    bytes.resize(qsizetype(source_.ReadAt(c.data, bytes.data(), bytes.size())));
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return DecodeText(bytes);
  }

  void WalkForm(int form, std::int64_t start, std::int64_t end) {
    ForEachChild(start, end, [&](const ChunkAt& c) {
      if (c.id == kList && c.listType == kMovi) {
        // A movi list whose size was never written (a writer that stopped
        // before closing the file) runs to the end of its form.
        const bool unsized = c.claimed < 4;
        // Movi lists are kept from every form, tagged with the form number so BuildAviIndex can
        // tell idx1's form from the AVIX ones.
        out_.layout.movis.push_back({c.data, unsized ? end : c.data + c.size, form});
        // Returning false stops the walk: an unsized movi list holds the rest of the form, so no
        // chunk header can follow it.
        return !unsized;
      }
      // AVIX forms contribute only their movi lists.
      if (form > 0) return true;
      // Only the first header list is read; later ones are passed over.
      if (IsList(c, kHdrl) && !out_.hasHeaderList) {
        out_.hasHeaderList = true;
        WalkHeaderList(c.data + 4, c.data + c.size);
      } else if (IsList(c, kInfo)) {
        WalkInfo(c.data + 4, c.data + c.size);
      } else if (c.id == kIdx1 && !out_.layout.idx1) {
        out_.layout.idx1 = AviChunkSpan{c.data, c.size, c.truncated};
      }
      return true;
    });
  }

  void WalkHeaderList(std::int64_t start, std::int64_t end) {
    ForEachChild(start, end, [&](const ChunkAt& c) {
      if (c.id == kAvih) {
        std::uint8_t b[AviMainHeader::kSize];
        ReadPayload(c, b, sizeof b);
        out_.mainHeader = AviMainHeader::Parse(b);
      } else if (IsList(c, kStrl)) {
        // Stream lists past kMaxStreams are skipped whole, so streams and layout.indexes stay the
        // same length.
        if (out_.streams.size() < kMaxStreams) WalkStreamList(c.data + 4, c.data + c.size);
      } else if (IsList(c, kOdml)) {
        ForEachChild(c.data + 4, c.data + c.size, [&](const ChunkAt& d) {
          std::uint8_t b[4];
          // The first dword of dmlh is the total frame count over all forms.
          if (d.id == kDmlh && d.size >= 4 && source_.ReadAt(d.data, b, 4) == 4) out_.odmlTotalFrames = Le32(b);
          return true;
        });
      } else if (IsList(c, kInfo)) {
        WalkInfo(c.data + 4, c.data + c.size);
      }
      return true;
    });
  }

  void WalkStreamList(std::int64_t start, std::int64_t end) {
    AviStreamInfo s;
    // The stream's number is its position among the stream lists kept so far.
    s.number = int(out_.streams.size());
    bool hasFormat = false;
    std::optional<AviChunkSpan> indx;
    ForEachChild(start, end, [&](const ChunkAt& c) {
      // The first strh, strf and indx of a list are used; for strn each one overwrites the name,
      // so the last wins.
      if (c.id == kStrh && !s.hasHeader) {
        std::uint8_t b[AviStreamHeader::kSize];
        ReadPayload(c, b, sizeof b);
        s.header = AviStreamHeader::Parse(b);
        s.hasHeader = true;
      } else if (c.id == kStrf && !hasFormat) {
        hasFormat = true;
        // Sized to the claim capped at kMaxFormatBytes, then shrunk to the bytes actually read.
        s.format.resize(size_t(std::min(c.size, kMaxFormatBytes)));
        s.format.resize(size_t(source_.ReadAt(c.data, s.format.data(), std::int64_t(s.format.size()))));
      } else if (c.id == kIndx && !indx) {
        indx = AviChunkSpan{c.data, c.size, c.truncated};
      } else if (c.id == kStrn) {
        s.name = ReadText(c);
      }
      return true;
    });
    ParseFormat(s);
    out_.streams.push_back(std::move(s));
    // Pushed even when empty, so indexes[i] stays paired with streams[i].
    out_.layout.indexes.push_back(indx);
  }

  // Each optional view of the format is filled only when the format holds enough bytes for it.
  static void ParseFormat(AviStreamInfo& s) {
    const std::vector<std::uint8_t>& f = s.format;
    if (s.Type() == kVids && f.size() >= BitmapInfoHeader::kSize) {
      s.bitmapInfo = BitmapInfoHeader::Parse(
          std::span<const std::uint8_t, BitmapInfoHeader::kSize>(f.data(), BitmapInfoHeader::kSize));
      // A DVINFO after the BITMAPINFOHEADER is read only when the handler or the biCompression
      // names an SD DV codec.
      if ((IsDvFourCC(s.header.handler) || IsDvFourCC(s.bitmapInfo->compression)) &&
          f.size() >= BitmapInfoHeader::kSize + DvInfo::kSize)
        s.dvInfo = DvInfo::Parse(
            std::span<const std::uint8_t, DvInfo::kSize>(f.data() + BitmapInfoHeader::kSize, DvInfo::kSize));
    } else if (s.Type() == kAuds && f.size() >= 16) {
      s.waveFormat = WaveFormatEx::Parse(f);
    } else if (s.Type() == kIavs && f.size() >= DvInfo::kSize) {
      s.dvInfo = DvInfo::Parse(std::span<const std::uint8_t, DvInfo::kSize>(f.data(), DvInfo::kSize));
    }
  }

  void WalkInfo(std::int64_t start, std::int64_t end) {
    ForEachChild(start, end, [&](const ChunkAt& c) {
      // Every INFO chunk is kept in file order, duplicates included; InfoText returns the first
      // match.
      out_.info.push_back({c.id, ReadText(c)});
      return true;
    });
  }

  ByteSource& source_;
  Headers& out_;
};

// Units to 100-ns time, rounded to nearest and saturated at the int64 maximum; a zero rate gives
// 0. Three units at scale 1001, rate 30000: (3 × 1001 × 10^7 + 15000) / 30000 = 1001000.
std::int64_t UnitsToTime(std::int64_t units, const AviStreamHeader& h) {
  if (h.rate == 0) return 0;
  const Int128 t = (Int128(units) * h.scale * kUnitsPerSecond + h.rate / 2) / h.rate;
  return t > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max() : std::int64_t(t);
}

// The last unit that starts at or before `time`.
std::int64_t TimeToUnits(std::int64_t time, const AviStreamHeader& h) {
  if (h.scale == 0 || h.rate == 0 || time <= 0) return 0;
  // Rounds down; the cap at half the maximum keeps units + 1 from overflowing below.
  const Int128 u = Int128(time) * h.rate / (Int128(h.scale) * kUnitsPerSecond);
  std::int64_t units =
      u > std::numeric_limits<std::int64_t>::max() / 2 ? std::numeric_limits<std::int64_t>::max() / 2 : std::int64_t(u);
  // UnitsToTime rounds to the nearest 100 ns, so the next unit may start at
  // `time` exactly even though the division fell short of it.
  if (UnitsToTime(units + 1, h) <= time) ++units;
  return units;
}

}  // namespace

AviReader::AviReader() = default;
AviReader::~AviReader() = default;

AviReadError AviReader::Open(const QString& path) { return Open(std::make_unique<FileSource>(path)); }

AviReadError AviReader::Open(std::unique_ptr<ByteSource> source) {
  // Closing first means a failed Open leaves nothing of the file opened before.
  Close();
  if (!source) return {AviReadErrc::NotOpen, -1, QStringLiteral("no file to open")};
  source_ = std::move(source);
  fileSize_ = source_->Size();
  AviReadError error;
  try {
    error = Load();
  } catch (...) {
    // An exception from Load also leaves the reader empty before it propagates.
    Close();
    throw;
  }
  if (error) Close();
  return error;
}

void AviReader::Close() {
  source_.reset();
  fileSize_ = 0;
  declaredSize_ = 0;
  mainHeader_ = {};
  odmlTotalFrames_.reset();
  streams_.clear();
  info_.clear();
  warnings_.clear();
  indexSource_ = AviIndexSource::None;
  container_ = AviContainer::None;
  videoStream_ = -1;
  samples_.clear();
  timing_.clear();
}

AviReadError AviReader::Load() {
  Headers h;
  const AviReadError error = HeaderWalk(*source_, h).Run();
  // Only a failed first form leads to the DV containers; the walk's warnings are dropped then.
  if (error.code == AviReadErrc::NotAvi) return LoadDvFrames();
  warnings_ = std::move(h.warnings);
  declaredSize_ = std::max(h.declaredEnd, fileSize_);
  if (error) return error;
  mainHeader_ = h.mainHeader;
  odmlTotalFrames_ = h.odmlTotalFrames;
  streams_ = std::move(h.streams);
  info_ = std::move(h.info);
  // BuildAviIndex fills one list per entry of layout.indexes, which the walk kept the same length
  // as streams_.
  indexSource_ = BuildAviIndex(*source_, h.layout, &samples_, &warnings_);
  // The first "vids" or "iavs" stream is the video stream; without one videoStream_ stays -1.
  for (const AviStreamInfo& s : streams_) {
    if (s.Type() == kVids || s.Type() == kIavs) {
      videoStream_ = s.number;
      break;
    }
  }
  container_ = AviContainer::Avi;
  // Needs samples_ and streams_ filled, so it comes last.
  ComputeTiming();
  return {};
}

AviReadError AviReader::LoadDvFrames() {
  const AviContainer container = SniffDvContainer(*source_);
  if (container == AviContainer::None)
    return {AviReadErrc::NotAvi, 0,
            QStringLiteral("the file is no AVI (it does not start with a RIFF AVI form), nor raw DV, MOV or MKV")};
  DvFrameList list;
  const AviReadError error =
      container == AviContainer::RawDv ? ScanRawDv(*source_, &list) : IndexDvTrack(*source_, container, &list);
  warnings_ = std::move(list.warnings);
  declaredSize_ = fileSize_;
  if (error) return error;

  // The headers a type 1 AVI of these frames would have.
  const DvSystemInfo& facts = DvSystemFacts(list.system);
  // The whole first frame is read so that its DVINFO can be derived; a short read fails the load.
  std::vector<std::uint8_t> first(facts.frameSize);
  if (source_->ReadAt(list.frames.front().offset, first.data(), std::int64_t(first.size())) !=
      std::int64_t(first.size()))
    return {AviReadErrc::NoDv, list.frames.front().offset, QStringLiteral("the first DV frame cannot be read")};
  const AviStreamSpec layout = DvType1Stream(list.system, DvInfoFromFrame(first));
  // dwLength is 32 bits, so the count is clamped to the uint32 maximum.
  const auto frames = std::uint32_t(std::min<std::size_t>(list.frames.size(), std::numeric_limits<std::uint32_t>::max()));
  AviStreamInfo s;
  s.hasHeader = true;
  s.header.type = layout.type;
  s.header.handler = layout.handler;
  s.header.scale = layout.scale;
  s.header.rate = layout.rate;
  s.header.length = frames;
  s.header.suggestedBufferSize = std::uint32_t(facts.frameSize);
  s.header.quality = 0xFFFFFFFFu;  // the default
  s.header.frameRight = std::int16_t(layout.width);
  s.header.frameBottom = std::int16_t(layout.height);
  s.format = layout.format;
  // The DVINFO is parsed from the start of the format, as ParseFormat does for "iavs".
  s.dvInfo = DvInfo::Parse(std::span<const std::uint8_t, DvInfo::kSize>(s.format.data(), DvInfo::kSize));
  streams_.push_back(std::move(s));

  // Microseconds per frame, rounded: at 30000/1001, (10^6 × 1001 + 15000) / 30000 = 33367.
  mainHeader_.microSecPerFrame =
      std::uint32_t((std::int64_t(1000000) * facts.frameRate.denominator + facts.frameRate.numerator / 2) /
                    facts.frameRate.numerator);
  // For 120000-byte frames at 30000/1001 this gives 120000 × 30000 / 1001 = 3596403.
  mainHeader_.maxBytesPerSec =
      std::uint32_t(std::int64_t(facts.frameSize) * facts.frameRate.numerator / facts.frameRate.denominator);
  mainHeader_.flags = kAvifHasIndex | kAvifIsInterleaved;
  mainHeader_.totalFrames = frames;
  mainHeader_.streams = 1;
  mainHeader_.suggestedBufferSize = std::uint32_t(facts.frameSize);
  mainHeader_.width = layout.width;
  mainHeader_.height = layout.height;

  // The frame list becomes the single stream's sample list.
  samples_.push_back(std::move(list.frames));
  indexSource_ = AviIndexSource::DvFrames;
  container_ = container;
  videoStream_ = 0;
  ComputeTiming();
  return {};
}

// Gives each sample its start in stream units and totals the units and the largest sample per
// stream.
void AviReader::ComputeTiming() {
  timing_.assign(streams_.size(), {});
  for (std::size_t s = 0; s < streams_.size(); ++s) {
    const AviStreamInfo& info = streams_[s];
    StreamTiming& t = timing_[s];
    // Streams of a fixed sample size (PCM audio) count units of that size,
    // any number per chunk; video counts frames whatever dwSampleSize says.
    // Where dwSampleSize and nBlockAlign of an audio stream disagree, the
    // format is right: a sample of PCM is one block.
    const bool video = info.Type() == kVids || info.Type() == kIavs;
    // blockAlign wins when nonzero; otherwise dwSampleSize is the unit, and 0 leaves one unit per
    // chunk.
    if (!video && info.header.sampleSize != 0)
      t.unitBytes =
          info.waveFormat && info.waveFormat->blockAlign != 0 ? info.waveFormat->blockAlign : info.header.sampleSize;
    for (AviIndexEntry& e : samples_[s]) {
      e.start = t.units;
      // With blockAlign 4 a chunk of 4410 bytes counts 1102 units, the remainder dropped; a chunk
      // smaller than a unit counts none and shares its start with the next.
      t.units += t.unitBytes != 0 ? e.size / t.unitBytes : 1;
      t.maxSize = std::max(t.maxSize, e.size);
    }
  }
}

std::optional<QString> AviReader::InfoText(FourCC id) const {
  for (const AviInfoEntry& e : info_)
    if (e.id == id) return e.text;
  return std::nullopt;
}

std::optional<FourCC> AviReader::DeclaredVideoCodec() const {
  if (videoStream_ < 0) return std::nullopt;
  const AviStreamInfo& s = streams_[std::size_t(videoStream_)];
  if (s.header.handler != 0) return s.header.handler;
  constexpr std::size_t kCompression = 16;  // in a BITMAPINFOHEADER
  // A format too short to hold biCompression gives 0, not nullopt.
  return s.format.size() >= kCompression + 4 ? Le32(s.format.data() + kCompression) : 0;
}

std::int64_t AviReader::FrameCount() const { return SampleCount(videoStream_); }

std::span<const AviIndexEntry> AviReader::Samples(int stream) const {
  if (stream < 0 || std::size_t(stream) >= samples_.size()) return {};
  return samples_[std::size_t(stream)];
}

std::uint32_t AviReader::MaxSampleSize(int stream) const {
  return stream >= 0 && std::size_t(stream) < timing_.size() ? timing_[std::size_t(stream)].maxSize : 0;
}

std::int64_t AviReader::StreamLength(int stream) const {
  return stream >= 0 && std::size_t(stream) < timing_.size() ? timing_[std::size_t(stream)].units : 0;
}

std::int64_t AviReader::StreamDuration(int stream) const {
  if (stream < 0 || std::size_t(stream) >= streams_.size()) return 0;
  return UnitsToTime(StreamLength(stream), streams_[std::size_t(stream)].header);
}

AviSampleTime AviReader::SampleTime(int stream, std::int64_t sample) const {
  const auto samples = Samples(stream);
  if (sample < 0 || sample >= std::int64_t(samples.size())) return {};
  const StreamTiming& t = timing_[std::size_t(stream)];
  const AviIndexEntry& e = samples[std::size_t(sample)];
  AviSampleTime time;
  time.mediaStart = e.start;
  // Stop counts units the same way ComputeTiming did, so it equals the next sample's start.
  time.mediaStop = e.start + (t.unitBytes != 0 ? e.size / t.unitBytes : 1);
  const AviStreamHeader& h = streams_[std::size_t(stream)].header;
  time.start = UnitsToTime(time.mediaStart, h);
  time.stop = UnitsToTime(time.mediaStop, h);
  return time;
}

std::int64_t AviReader::SampleAtTime(int stream, std::int64_t time) const {
  const auto samples = Samples(stream);
  if (samples.empty()) return 0;
  const std::int64_t units = TimeToUnits(time, streams_[std::size_t(stream)].header);
  // A time at or past the stream's end gives the sample count, one past the last sample.
  if (units >= timing_[std::size_t(stream)].units) return std::int64_t(samples.size());
  // With one unit per sample, the unit number is the sample number.
  if (timing_[std::size_t(stream)].unitBytes == 0) return units;
  // Starts never decrease, so upper_bound finds the first sample starting after units; the one
  // before it holds that unit, and among samples sharing a start the last is taken.
  const auto after = std::upper_bound(samples.begin(), samples.end(), units,
                                      [](std::int64_t u, const AviIndexEntry& e) { return u < e.start; });
  return std::max<std::int64_t>(0, (after - samples.begin()) - 1);
}

std::int64_t AviReader::SampleAtFrame(int stream, std::int64_t frame) const {
  frame = std::max<std::int64_t>(frame, 0);
  // Without a video stream, or for the video stream itself, a frame is a sample number clamped to
  // the count.
  if (videoStream_ < 0 || stream == videoStream_) return std::min(frame, SampleCount(stream));
  // Other streams are reached through the frame's time in the video stream.
  return SampleAtTime(stream, UnitsToTime(frame, streams_[std::size_t(videoStream_)].header));
}

bool AviReader::MapSource() {
  // Only a FileSource can be mapped; any other source gives false.
  auto* file = dynamic_cast<FileSource*>(source_.get());
  return file && file->Map();
}

std::span<const std::uint8_t> AviReader::ViewSample(int stream, std::int64_t sample) {
  const auto samples = Samples(stream);
  if (!source_ || sample < 0 || sample >= std::int64_t(samples.size())) return {};
  const AviIndexEntry& e = samples[std::size_t(sample)];
  return source_->View(e.offset, e.size);
}

AviSampleRead AviReader::ReadSample(int stream, std::int64_t sample, std::span<std::uint8_t> buffer) {
  AviSampleRead r;
  if (!source_) {
    r.error = {AviReadErrc::NotOpen, -1, QStringLiteral("no AVI file is open")};
    return r;
  }
  if (stream < 0 || std::size_t(stream) >= streams_.size()) {
    r.error = {AviReadErrc::NoSuchStream, -1, QStringLiteral("the file has no stream %1").arg(stream)};
    return r;
  }
  const auto samples = Samples(stream);
  if (sample < 0 || sample >= std::int64_t(samples.size())) {
    r.error = {AviReadErrc::NoSuchSample, -1,
               QStringLiteral("stream %1 has no sample %2 (it has %3)").arg(stream).arg(sample).arg(samples.size())};
    return r;
  }
  const AviIndexEntry& e = samples[std::size_t(sample)];
  // Set before the size check, so a caller whose buffer is too small learns the size it needs.
  r.size = e.size;
  if (e.size > buffer.size()) {
    r.error = {AviReadErrc::BufferTooSmall, e.offset,
               QStringLiteral("sample %1 of stream %2 has %3 bytes, the buffer holds %4")
                   .arg(sample)
                   .arg(stream)
                   .arg(e.size)
                   .arg(buffer.size())};
    return r;
  }
  // A short read gives SamplePastEnd; r.size still holds the sample's size.
  if (source_->ReadAt(e.offset, buffer.data(), e.size) != std::int64_t(e.size))
    r.error = {AviReadErrc::SamplePastEnd, e.offset,
               QStringLiteral("sample %1 of stream %2 at byte %3 lies past the end of the file")
                   .arg(sample)
                   .arg(stream)
                   .arg(e.offset)};
  return r;
}

}  // namespace tavrin

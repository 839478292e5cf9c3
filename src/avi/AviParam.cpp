#include "avi/AviParam.h"

#include "avi/RiffCursor.h"
#include "base/ByteSource.h"

#include <algorithm>
#include <cctype>

namespace tavrin {
namespace {

using namespace avi;

// Longer formats (a WAVEFORMATEX with extra bytes, a palette) are cut here:
// nothing past the DVINFO of a video format is ever looked at.
constexpr std::int64_t kMaxFormatBytes = 4096;

struct ChunkHeader {
  FourCC id = 0;
  std::uint32_t size = 0;
};

enum class Outcome { Parsed, Failed, Invalid };

class Parser {
 public:
  Parser(ByteSource& source, TAviParam& out) : cur_(source), out_(out) {}

  void Run() {
    std::int64_t remaining = cur_.FileSize();
    while (remaining >= 8) {
      ChunkHeader h;
      if (!ReadHeader(&h)) return;
      // A form that claims more than the file holds is not parsed at all.
      if (std::int64_t(h.size) + 8 > remaining) return;
      remaining -= std::int64_t(h.size) + 8;
      if (h.id != kRiff || h.size <= 3) return;
      const std::int64_t formEnd = cur_.Position() + h.size;
      std::uint8_t type[4];
      if (!cur_.Read(type, 4)) return;
      if (std::toupper(type[0]) != 'A' || std::toupper(type[1]) != 'V' || std::toupper(type[2]) != 'I') return;
      if (FormBody(h.size - 4) != Outcome::Parsed) return;
      out_.Valid = true;
      // Bytes too few to hold a chunk may be left at the end of a form; the
      // next form starts after them, not inside them.
      cur_.Seek(formEnd);
    }
  }

 private:
  // The pad byte of the previous chunk is skipped before each header.
  bool ReadHeader(ChunkHeader* h) {
    if (cur_.Position() & 1) cur_.Skip(1);
    std::uint8_t b[8];
    if (!cur_.Read(b, 8)) return false;
    h->id = Le32(b);
    h->size = Le32(b + 4);
    return true;
  }

  Outcome FormBody(std::int64_t size) {
    while (size >= 8) {
      ChunkHeader h;
      if (!ReadHeader(&h)) return Outcome::Parsed;  // the end of the file ends the form
      if (size < std::int64_t(h.size) + 8) return Outcome::Failed;
      size -= std::int64_t(h.size) + 8;
      if (h.id != kList) {
        cur_.Skip(h.size);
        continue;
      }
      if (h.size <= 3) return Outcome::Failed;
      std::uint32_t type;
      if (!cur_.ReadU32(&type)) return Outcome::Parsed;
      if (type == kHdrl) {
        if (HeaderList(h.size - 4) != Outcome::Parsed) return Outcome::Failed;
      } else {
        cur_.Skip(h.size - 4);
      }
    }
    return Outcome::Parsed;
  }

  Outcome HeaderList(std::int64_t size) {
    while (size >= 8) {
      ChunkHeader h;
      if (!ReadHeader(&h)) return Outcome::Failed;
      if (std::int64_t(h.size) + 8 > size) return Outcome::Invalid;
      size -= std::int64_t(h.size) + 8;
      if (h.id == kList) {
        if (h.size <= 3) return Outcome::Invalid;
        std::uint32_t type;
        if (!cur_.ReadU32(&type)) return Outcome::Failed;
        if (type == kStrl) {
          // A stream list that ends early still counts; one that lies about
          // the size of its chunks makes the file invalid.
          if (StreamList(h.size - 4) == Outcome::Invalid) return Outcome::Invalid;
        } else {
          cur_.Skip(h.size - 4);
        }
      } else {
        cur_.Skip(h.size);
      }
    }
    return Outcome::Parsed;
  }

  Outcome StreamList(std::int64_t size) {
    const std::int64_t listEnd = cur_.Position() + size;
    out_.Streams.emplace_back();
    const int index = int(out_.Streams.size()) - 1;
    out_.Streams.back().StreamFormat.assign(20, 0);
    Outcome outcome = Outcome::Parsed;
    while (size >= 8) {
      ChunkHeader h;
      if (!ReadHeader(&h)) {
        outcome = Outcome::Failed;
        break;
      }
      if (std::int64_t(h.size) + 8 > size) return Outcome::Invalid;
      size -= std::int64_t(h.size) + 8;
      TAvistream& stream = out_.Streams[size_t(index)];
      const std::int64_t payloadEnd = cur_.Position() + h.size;
      if (h.id == kStrh) {
        const std::int64_t n = std::min<std::int64_t>(h.size, 56);
        if (!cur_.Read(stream.StreamHeader.data(), n)) return Outcome::Failed;
        const FourCC type = stream.Type();
        if ((type == kVids || type == kIavs) && out_.VideoStream < 0) out_.VideoStream = index;
      } else if (h.id == kStrf) {
        const std::int64_t n = std::min<std::int64_t>(h.size, kMaxFormatBytes);
        stream.StreamFormat.assign(size_t(std::max<std::int64_t>(n, 20)), 0);
        if (!cur_.Read(stream.StreamFormat.data(), n)) return Outcome::Failed;
      }
      cur_.Seek(payloadEnd);
    }
    cur_.Seek(listEnd);
    return outcome;
  }

  RiffCursor cur_;
  TAviParam& out_;
};

}  // namespace

FourCC TAvistream::Type() const { return Le32(StreamHeader.data()); }
FourCC TAvistream::Handler() const { return Le32(StreamHeader.data() + 4); }

TAviParam::TAviParam(const QString& fileName) {
  FileSource source(fileName);
  Parse(source);
}

TAviParam::TAviParam(ByteSource& source) { Parse(source); }

void TAviParam::Parse(ByteSource& source) {
  try {
    Parser(source, *this).Run();
  } catch (const std::exception&) {
    // A read error after opening leaves what was found so far.
  }
}

QString TAviParam::CodecFourCC() const {
  if (VideoStream < 0) return QStringLiteral("####");
  const TAvistream& s = Streams[size_t(VideoStream)];
  FourCC code = s.Handler();
  if (code == 0) code = Le32(s.StreamFormat.data() + 16);
  return FourCCToText(code);
}

}  // namespace tavrin

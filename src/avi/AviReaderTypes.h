#pragma once
// The values the AVI reader hands out: its errors, what it knows of a stream,
// and one entry of a stream's sample index.
#include "avi/AviStructs.h"
#include "base/FourCC.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin {

enum class AviReadErrc : std::uint8_t {
  None,
  NotAvi,        // no RIFF "AVI " form at the start of the file
  NoHeaderList,  // no "hdrl" list in the first form
  NoStreams,     // a header list without any "strl"
  NoDv,          // raw DV, MOV or MKV from which no DV frame can be read
  NotOpen,       // no file was opened, or opening failed
  NoSuchStream,
  NoSuchSample,
  BufferTooSmall,  // the sample's size is in the result
  SamplePastEnd,   // the file ends before the sample does (it shrank after opening)
  // Warnings of an opened file: the reader worked round them.
  Truncated,  // a chunk claims more bytes than its parent or the file holds
  BadChunk,   // bytes that cannot be a chunk header where one should start
  BadIndex,   // an index that cannot be used; the next one (or the movi scan) was taken
  BadFrame,   // no DV frame where one should start, a frame cut short or of the other system: the frames end before it
};

// A problem found in a file or a request, as a value: what, where (a byte
// offset in the file, -1 when none applies) and a text for the log or the
// user. A default-constructed value means success and holds no text.
struct AviReadError {
  AviReadErrc code = AviReadErrc::None;
  std::int64_t offset = -1;
  QString text;

  explicit operator bool() const { return code != AviReadErrc::None; }
};

// Where the sample index of an opened file came from.
enum class AviIndexSource : std::uint8_t {
  None,      // not opened
  OpenDml,   // "indx" super indexes and their "ix##" chunks
  Idx1,      // the AVI 1.0 index after the first "movi"
  MoviScan,  // no usable index: every "movi" list walked chunk by chunk
  DvFrames,  // no AVI: the frame headers of raw DV, or the DV track of a MOV or MKV
};

// What kind of file the reader opened. Only an AVI has RIFF headers: the
// others are shown as one interleaved DV stream (as in a type 1 AVI), whose
// headers the reader makes up from the first frame and which nothing may
// write into in place.
enum class AviContainer : std::uint8_t {
  None,  // not opened
  Avi,
  RawDv,  // DV frames back to back, without a container (".dv", ".dif")
  Mov,    // QuickTime / ISO media
  Mkv,    // Matroska
};

// "AVI", "raw DV", "MOV", "MKV"; empty for None.
QString ContainerName(AviContainer container);

// One sample (chunk) of a stream.
struct AviIndexEntry {
  std::int64_t offset = 0;  // file offset of the data, just past the chunk header
  std::int64_t start = 0;   // position in stream units (scale / rate seconds each) of its first unit
  std::uint32_t size = 0;   // bytes; 0 for a dropped frame
  bool key = true;
};

struct AviStreamInfo {
  int number = 0;  // the "##" of its chunk ids
  bool hasHeader = false;
  avi::AviStreamHeader header;       // zero without "strh"
  std::vector<std::uint8_t> format;  // the "strf" bytes as stored (empty without "strf")
  // Parsed from `format` when the stream type and size call for it.
  std::optional<avi::BitmapInfoHeader> bitmapInfo;  // "vids"
  std::optional<avi::WaveFormatEx> waveFormat;      // "auds"
  // "iavs": the whole format; "vids" carrying DV: the 32 bytes right after
  // the BITMAPINFOHEADER, when the file has them.
  std::optional<avi::DvInfo> dvInfo;
  QString name;  // "strn"

  FourCC Type() const { return header.type; }
};

// One text of the "INFO" list, e.g. "ISFT" or "IBRK".
struct AviInfoEntry {
  FourCC id = 0;
  QString text;
};

// Start and stop of a sample in 100-ns units and in stream units.
struct AviSampleTime {
  std::int64_t start = 0;
  std::int64_t stop = 0;
  std::int64_t mediaStart = 0;
  std::int64_t mediaStop = 0;
};

}  // namespace tavrin

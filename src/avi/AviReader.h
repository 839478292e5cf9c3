#pragma once
// Reading AVI files: the two DV layouts (type 1, one interleaved "iavs"
// stream; type 2, "vids"/"dvsd" video beside PCM "auds" streams) and any other
// AVI, with the OpenDML extensions that carry files far above 4 GiB.
//
// Opening reads the headers and the sample index only; reading a sample is one
// read straight into the caller's buffer. Bad content never throws: opening
// reports it as an AviReadError, or works round it and lists warnings.
#include "avi/AviReaderTypes.h"

#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tavrin {
class ByteSource;
}

namespace tavrin {

struct AviSampleRead {
  std::int64_t size = 0;  // bytes of the sample, also when the buffer was too small for it
  AviReadError error;
};

class AviReader {
 public:
  AviReader();
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  // Opens a file or any byte source, closing what was open before. Raw DV
  // and DV in a MOV or MKV open as one interleaved "iavs" stream of their
  // whole frames, as a type 1 AVI. A file that is none of these, or an AVI
  // without header list or stream, gives an error and leaves the reader
  // closed. Throws IoError when the file cannot be opened
  // or read.
  AviReadError Open(const QString& path);
  AviReadError Open(std::unique_ptr<ByteSource> source);
  bool IsOpen() const { return source_ != nullptr; }

  std::int64_t FileSize() const { return fileSize_; }
  // Where the file should end by the sizes of its RIFF forms: past FileSize()
  // when it was cut short. A form whose size was never written (a capture
  // that stopped without closing the file) says nothing and counts as ending
  // with the file.
  std::int64_t DeclaredSize() const { return declaredSize_; }
  const avi::AviMainHeader& MainHeader() const { return mainHeader_; }
  // dwTotalFrames of the OpenDML "dmlh" chunk: the frames of every RIFF form,
  // where avih counts those of the first.
  std::optional<std::uint32_t> OdmlTotalFrames() const { return odmlTotalFrames_; }
  const std::vector<AviStreamInfo>& Streams() const { return streams_; }
  const std::vector<AviInfoEntry>& Info() const { return info_; }
  // The text of an INFO entry (the first one with that id), if present.
  std::optional<QString> InfoText(FourCC id) const;
  AviIndexSource IndexSource() const { return indexSource_; }
  // Avi, or the DV file shown as a type 1 AVI (RawDv, Mov, Mkv): its stream,
  // main header and DVINFO are made from the first frame and lie nowhere in
  // the file, which has no RIFF header to change in place.
  AviContainer Container() const { return container_; }
  // What was wrong with the file and worked round while opening.
  const std::vector<AviReadError>& Warnings() const { return warnings_; }

  // The first "vids" or "iavs" stream, or -1.
  int VideoStream() const { return videoStream_; }
  // The codec the header declares: that stream's fccHandler, or the
  // biCompression of its format when the handler is zero; none without a
  // video stream.
  std::optional<FourCC> DeclaredVideoCodec() const;
  // Samples of the video stream, dropped (empty) frames included; 0 without one.
  std::int64_t FrameCount() const;

  // Per stream; a stream number out of range gives nothing (0, empty).
  std::span<const AviIndexEntry> Samples(int stream) const;
  std::int64_t SampleCount(int stream) const { return std::int64_t(Samples(stream).size()); }
  std::uint32_t MaxSampleSize(int stream) const;
  // Length in stream units: frames for video and for chunk-per-unit streams;
  // audio samples (blocks of nBlockAlign bytes) for audio streams of fixed
  // sample size.
  std::int64_t StreamLength(int stream) const;
  // StreamLength x dwScale / dwRate, in 100-ns units (0 when dwRate is 0).
  // dwStart is not added, here or in sample times.
  std::int64_t StreamDuration(int stream) const;
  AviSampleTime SampleTime(int stream, std::int64_t sample) const;
  // The sample that plays at `time` (100-ns units from the start): the last
  // one starting at or before it, SampleCount when `time` lies past the end.
  std::int64_t SampleAtTime(int stream, std::int64_t time) const;
  // Seeking by frame number: the sample of `stream` that plays when video
  // frame `frame` starts (the frame itself for the video stream).
  std::int64_t SampleAtFrame(int stream, std::int64_t frame) const;

  // Reads a whole sample into `buffer`, which must hold MaxSampleSize bytes or
  // at least this sample's size. Throws IoError when the file cannot be read.
  AviSampleRead ReadSample(int stream, std::int64_t sample, std::span<std::uint8_t> buffer);

  // Maps an opened file into memory, so that ViewSample gives samples
  // without copying them; false when the system refuses.
  bool MapSource();
  // A whole sample in place in the mapped file (or the bytes in memory);
  // empty when the source is not mapped or the sample does not lie inside
  // it. Valid until the reader closes; check SourceCut after using it.
  std::span<const std::uint8_t> ViewSample(int stream, std::int64_t sample);
  // True when the mapped file was cut short by another program while it
  // was read: viewed bytes that it lost read as zeros.
  bool SourceCut() const { return source_ && source_->CutWhileViewed(); }

 private:
  struct StreamTiming {
    std::uint32_t unitBytes = 0;  // bytes per stream unit; 0 when every sample is one unit
    std::int64_t units = 0;       // StreamLength
    std::uint32_t maxSize = 0;
  };
  void Close();
  AviReadError Load();
  AviReadError LoadDvFrames();
  void ComputeTiming();

  std::unique_ptr<ByteSource> source_;
  std::int64_t fileSize_ = 0;
  std::int64_t declaredSize_ = 0;
  avi::AviMainHeader mainHeader_;
  std::optional<std::uint32_t> odmlTotalFrames_;
  std::vector<AviStreamInfo> streams_;
  std::vector<AviInfoEntry> info_;
  std::vector<AviReadError> warnings_;
  AviIndexSource indexSource_ = AviIndexSource::None;
  AviContainer container_ = AviContainer::None;
  int videoStream_ = -1;
  std::vector<std::vector<AviIndexEntry>> samples_;
  std::vector<StreamTiming> timing_;
};

}  // namespace tavrin

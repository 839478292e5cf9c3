#pragma once
// Writing AVI files: any streams a caller describes (AviWriterDv.h has the
// two DV layouts and PCM audio), samples stored in the order they are handed
// over, with the AVI 1.0 index and the OpenDML extensions that carry files far
// above 4 GiB.
//
// The file is laid out as
//
//   RIFF AVI   LIST hdrl (avih, one LIST strl per stream: strh, strf, indx +
//                         JUNK reserve; LIST odml: dmlh)
//              LIST INFO (when entries were given)
//              LIST movi (samples, then one ix## per stream with samples)
//              idx1      (the samples of this first form)
//   RIFF AVIX  LIST movi (samples, ix##)        once the form before is full
//   ...
//
// The header has a fixed size from the first sample on and is written again
// with the final counts when the file is closed; each AVIX form gets its sizes
// when it is complete.
//
// Whatever ends a run (Close, a write error, destruction without Close), the
// file left behind has headers and indexes for exactly the samples in it.
#include "base/FourCC.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavrin {

struct AviStreamSpec {
  FourCC type = 0;  // "vids", "auds", "iavs" or any other stream type
  FourCC handler = 0;
  // One stream unit lasts scale / rate seconds. A unit is one sample (chunk)
  // when sampleSize is 0; otherwise it is sampleSize bytes, as for PCM, where
  // it is one block of nBlockAlign bytes.
  std::uint32_t scale = 1;
  std::uint32_t rate = 0;
  std::uint32_t sampleSize = 0;
  std::vector<std::uint8_t> format;  // the "strf" bytes
  // Picture size of a video stream (strh rcFrame, avih); 0 when not a picture.
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  // The two letters after the stream number in chunk ids. Left empty, they
  // follow the type: "dc" for video ("db" for an uncompressed BI_RGB
  // picture), "wb" for audio, "__" for anything else (interleaved DV).
  std::array<char, 2> chunkSuffix{};
};

struct AviWriterOptions {
  // A new RIFF "AVIX" form starts when the current one would grow past this
  // (1 GiB, as dvgrab and ffmpeg do; at most 2 GiB).
  std::int64_t formLimit = std::int64_t(1) << 30;
  // Entries reserved in each stream's super index: one per RIFF form, so the
  // default covers 2 TiB in 1 GiB forms (about 150 hours of DV); at most
  // 65536. A file that needs more forms ends with an IoError.
  std::uint32_t superIndexEntries = 2048;
  // Chunk headers, samples under 64 KiB and small index chunks gather in a
  // buffer of this size (at least 128 KiB); anything larger is written from
  // where it lies, together with what is buffered. 1 MiB measured faster
  // than 4 or 8 MiB: what is copied stays in the processor's cache.
  std::size_t bufferSize = std::size_t(1) << 20;
};

class AviWriter {
 public:
  // Creates the file, replacing an existing one. Throws IoError, and
  // std::invalid_argument for options out of range.
  explicit AviWriter(const QString& path, const AviWriterOptions& options = {});
  // Closes the file as Close does, if still open; errors are not reported.
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Adds a stream and returns its number (the "##" of its chunk ids). Only
  // before the first sample; at most 100 streams. A zero rate or scale is
  // refused with std::invalid_argument.
  int AddStream(AviStreamSpec stream);

  // Sets an entry of the INFO list by its property name, "INFO/" and four
  // characters (e.g. "INFO/IBRK", "INFO/ISFT"); the text is stored in UTF-8.
  // Setting a name again replaces its text. False for any other name, and
  // once the first sample is written (the list lies before the samples).
  bool SetInfo(QStringView name, const QString& text);

  // Appends one sample of a stream. Samples larger than 1 GiB are refused
  // with std::invalid_argument. Throws IoError when the file cannot be
  // written; the file is then already closed with what reached it.
  void WriteSample(int stream, std::span<const std::uint8_t> data, bool keyFrame = true);

  // Writes the indexes and final headers and closes the file. Throws IoError;
  // the file then holds what could be written, with matching headers. Does
  // nothing once closed.
  void Close();

  bool IsOpen() const;
  // Samples of a stream in the file (0 for a stream number out of range);
  // after a write error, those the file kept.
  std::int64_t SampleCount(int stream) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace tavrin

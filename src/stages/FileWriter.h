#pragma once
// Writes a byte stream to a file (pin "in"). It takes MEDIATYPE_Stream of
// any subtype. Each sample's bytes go to the byte offset of its start time
// when it has one, else after the previous sample; the input pin also gives
// a seekable byte stream into the file. A muxer that lays out its file
// itself asks for the name instead (TakeFileName) and the writer leaves the
// file to it.
//
// The file is created when the first bytes come, in overwrite mode replacing
// an existing file, else writing over it in place; it is closed when the
// pipeline stops. A write that fails ends the stream with E_FAIL and an
// EC_ERRORABORT event; a close that fails (the last buffered bytes not
// written) makes Stop fail. Either keeps the path and the system's reason as
// the stage's failure.
#include "media/ByteStream.h"
#include "media/RendererBase.h"

#include <QFile>

namespace tavrin::media {

inline constexpr std::uint32_t AM_FILE_OVERWRITE = 1;

class FileWriter final : public RendererBase, public ByteStream {
 public:
  FileWriter();
  ~FileWriter() override;

  // Only while stopped: VFW_E_NOT_STOPPED otherwise.
  HRESULT SetFileName(const QString& path);
  const QString& FileName() const { return path_; }
  HRESULT SetMode(std::uint32_t flags);
  std::uint32_t Mode() const { return mode_; }
  // For a muxer that writes the whole file itself: the name, after which
  // this writer writes nothing in this run.
  QString TakeFileName();

  HRESULT Stop() override;

  // ByteStream
  HRESULT Seek(std::int64_t offset) override;
  HRESULT Write(std::span<const std::uint8_t> bytes) override;

 protected:
  HRESULT CheckMediaType(const MediaType& type) override;
  HRESULT RenderSample(MediaSample& sample) override;
  ByteStream* PinByteStream(InputPin& pin) override;

 private:
  HRESULT Open();
  // Keeps the file's error as the stage's failure; E_FAIL.
  HRESULT Failing(const char* operation);
  QString path_;
  std::uint32_t mode_ = 0;
  bool taken_ = false;
  QFile file_;
};

}  // namespace tavrin::media

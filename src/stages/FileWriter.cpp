#include "stages/FileWriter.h"

namespace tavrin::media {

FileWriter::FileWriter() : RendererBase(QStringLiteral("in"), false) {}

FileWriter::~FileWriter() = default;

HRESULT FileWriter::SetFileName(const QString& path) {
  if (State() != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  if (path.isEmpty()) return E_INVALIDARG;
  path_ = path;
  return S_OK;
}

HRESULT FileWriter::SetMode(std::uint32_t flags) {
  if (State() != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  mode_ = flags;
  return S_OK;
}

QString FileWriter::TakeFileName() {
  taken_ = true;
  return path_;
}

HRESULT FileWriter::Stop() {
  HRESULT hr = RendererBase::Stop();
  if (file_.isOpen()) {
    // Buffered bytes go out here: a full disk may only show now.
    if (!file_.flush()) hr = Failing("closing");
    file_.close();
  }
  taken_ = false;
  return hr;
}

HRESULT FileWriter::Failing(const char* operation) {
  ReportFailure({QStringLiteral("%1: %2").arg(path_, file_.errorString()),
                 QStringLiteral("file writer: %1").arg(QLatin1String(operation))});
  return E_FAIL;
}

HRESULT FileWriter::Open() {
  if (file_.isOpen()) return S_OK;
  if (path_.isEmpty() || taken_) return E_UNEXPECTED;
  file_.setFileName(path_);
  QIODevice::OpenMode mode = QIODevice::ReadWrite;
  if (mode_ & AM_FILE_OVERWRITE) mode |= QIODevice::Truncate;
  return file_.open(mode) ? S_OK : Failing("creating the file");
}

HRESULT FileWriter::Seek(std::int64_t offset) {
  if (offset < 0) return E_INVALIDARG;
  const HRESULT hr = Open();
  if (Failed(hr)) return hr;
  return file_.seek(offset) ? S_OK : Failing("seeking");
}

HRESULT FileWriter::Write(std::span<const std::uint8_t> bytes) {
  const HRESULT hr = Open();
  if (Failed(hr)) return hr;
  const qint64 written = file_.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  return written == qint64(bytes.size()) ? S_OK : Failing("writing");
}

HRESULT FileWriter::CheckMediaType(const MediaType& type) {
  return type.majorType == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FileWriter::RenderSample(MediaSample& sample) {
  std::int64_t start = 0;
  HRESULT hr = Succeeded(sample.GetTime(&start, nullptr)) ? Seek(start) : Open();
  if (Succeeded(hr)) hr = Write(sample.Data());
  if (Failed(hr)) {
    NotifyEvent(EC_ERRORABORT, hr, 0);
    return E_FAIL;
  }
  return S_OK;
}

ByteStream* FileWriter::PinByteStream(InputPin&) { return this; }

}  // namespace tavrin::media

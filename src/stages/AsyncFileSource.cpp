/*
 * Opens a file, sniffs its first bytes to choose the output subtype, and then offers that one type
 * on its single output pin. Load must run while the pin is unconnected. CheckPinType and
 * GetPinType offer and accept nothing until Load has succeeded. The pin carries no buffers,
 * because the next stage reads the file itself.
 */
#include "stages/AsyncFileSource.h"

#include "avi/DvContainers.h"
#include "base/ByteSource.h"
#include "base/IoError.h"

#include <QFile>

namespace tavrin::media {

AsyncFileSource::AsyncFileSource() { AddOutputPin(QStringLiteral("Output")); }

HRESULT AsyncFileSource::Load(const QString& path) {
  if (Output()->IsConnected()) return VFW_E_WRONG_STATE;
  // Cleared first, so a failed load leaves the pin offering no type.
  path_.clear();
  type_ = MediaType{};
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    ReportFailure({QStringLiteral("%1: %2").arg(path, file.errorString()), QStringLiteral("file source: opening")});
    return VFW_E_NOT_FOUND;
  }
  const QByteArray head = file.read(12);
  type_.majorType = MEDIATYPE_Stream;
  type_.formatType = FORMAT_None;
  // A RIFF header has the form type at offset 8, after the 4-byte tag and 4-byte size. Other RIFF
  // forms leave the subtype null.
  if (head.size() == 12 && head.startsWith("RIFF")) {
    if (head.mid(8, 4) == "AVI ") type_.subtype = MEDIASUBTYPE_Avi;
    if (head.mid(8, 4) == "WAVE") type_.subtype = MEDIASUBTYPE_WAVE;
  } else {
    try {
      // Files without a RIFF header are offered as AVI only when SniffDvContainer recognises a
      // container in them.
      FileSource bytes(path);
      if (SniffDvContainer(bytes) != AviContainer::None) type_.subtype = MEDIASUBTYPE_Avi;
    } catch (const IoError&) {
      // Not offered: the splitter refuses the file as unreadable.
    }
  }
  path_ = path;
  return S_OK;
}

HRESULT AsyncFileSource::CheckPinType(Pin&, const MediaType& type) {
  // Only the exact type found by Load is accepted.
  return !path_.isEmpty() && type == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AsyncFileSource::GetPinType(Pin&, int position, MediaType* type) {
  // A file with a null subtype offers no type, so the pin cannot connect.
  if (path_.isEmpty() || type_.subtype.IsNull() || position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = type_;
  return S_OK;
}

HRESULT AsyncFileSource::DecidePinBuffers(OutputPin&, SampleAllocator&, const AllocatorProperties&) {
  // Nothing is pushed through this pin: the reader pulls the file itself.
  return S_OK;
}

}  // namespace tavrin::media

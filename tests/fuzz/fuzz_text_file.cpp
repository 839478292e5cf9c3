// Arbitrary bytes through the text-file decoder and the line splitter.
#include "base/TextFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = tavrin::DecodeText(bytes);
  // Every byte yields at most one code unit, except that UTF-16 pairs them.
  if (text.size() > bytes.size()) std::abort();
  for (const QString& line : tavrin::SplitLines(text))
    if (line.contains(u'\r') || line.contains(u'\n')) std::abort();
  return 0;
}

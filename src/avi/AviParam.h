#pragma once
// The structural parse of an AVI header that a video file record needs: is the
// file a well-formed AVI, and which codec does its first video stream declare.
#include "base/FourCC.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tavrin {
class ByteSource;

struct TAvistream {
  std::array<std::uint8_t, 56> StreamHeader{};  // AVISTREAMHEADER; bytes the chunk lacks are zero
  std::vector<std::uint8_t> StreamFormat;        // "strf" payload (at least 20 bytes, zero-filled)

  FourCC Type() const;
  FourCC Handler() const;
};

class TAviParam {
 public:
  // Parses the file's header; throws IoError when the file cannot be opened.
  // Any later read problem ends the parse quietly with what was found so far.
  explicit TAviParam(const QString& fileName);
  // The same parse over any byte source (used by the fuzzer and by callers
  // that already hold the file open).
  explicit TAviParam(ByteSource& source);

  bool Valid = false;
  std::vector<TAvistream> Streams;
  int VideoStream = -1;

  // The first video stream's fccHandler, or its biCompression when that is
  // zero, as four characters; "####" without a video stream.
  QString CodecFourCC() const;

 private:
  void Parse(ByteSource& source);
};

}  // namespace tavrin

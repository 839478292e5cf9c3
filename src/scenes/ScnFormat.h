#pragma once
// The byte layout of scene files (".scn"), shared by the writer and the
// reader. All integers are little-endian.
//
//   header        24 bytes: kFileHeader
//   video path    counted string
//   8 bytes       kAfterPath
//   scene count   u16, at 36 + 2 x (path length)
//   first record  kClipTag, 0x50, caption flag, picture flag, 0x00,
//                 kSceneTag, 0x00 (empty 8-bit string), u32 0, u32 end,
//                 kFirstRecordMark, counted string video path,
//                 u32 0, u32 0, u32 end
//   next records  0x03 0x80 0xF0, caption flag, picture flag, 0x00 0x05 0x80,
//                 FF FE FF 00 (empty wide string), u32 first, u32 length,
//                 kNextRecordMark, u32 first, u32 length, u32 first
//   then, in every record: u32 picture offset when the picture flag is set,
//   and the caption (title CR LF subtitle) when the caption flag is set.
//
// A counted string is written in its wide form: FF FE FF, one byte n, then n
// UTF-16 code units; the reader takes the older 8-bit forms too.
#include <QByteArray>
#include <QStringView>
#include <cstdint>

namespace tavrin::scn {

inline constexpr char kFileHeader[24] = {0x63, 0x26, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, char(0xFF), char(0xFF),
                                         0x03, 0x00, 0x0A, 0x00, 'S',  'o',  'u',  'r',  'c',        'e',
                                         'T',  'a',  'p',  'e'};
inline constexpr char kAfterPath[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00};
inline constexpr char kClipTag[10] = {char(0xFF), char(0xFF), 0x01, 0x00, 0x04, 0x00, 'C', 'l', 'i', 'p'};
inline constexpr char kSceneTag[11] = {char(0xFF), char(0xFF), 0x01, 0x00, 0x05, 0x00, 'S', 'c', 'e', 'n', 'e'};
inline constexpr char kFirstRecordMark[6] = {0x00, 0x00, 0x00, 0x00, 0x01, char(0x80)};
inline constexpr char kNextRecordMark[6] = {0x00, 0x00, 0x00, 0x00, 0x07, 0x00};

inline constexpr std::uint8_t kCaptionFlag = 0x80;
inline constexpr std::uint8_t kPictureFlag = 0x40;

// The count is 16 bits wide.
inline constexpr std::uint32_t kMaxScenes = 65535;
// The length byte of a wide counted string.
inline constexpr qsizetype kMaxTextUnits = 254;

// The wide counted string of a text, cut to kMaxTextUnits code units (one
// fewer when the cut would split a surrogate pair).
void AppendCountedString(QByteArray& out, QStringView text);
void AppendU32(QByteArray& out, std::uint32_t value);

}  // namespace tavrin::scn

#pragma once
// Helpers of the AVI reader tests: opening bytes in memory, reading a whole
// stream, and the OpenDML index chunks that hand-made files need.
#include "base/ByteSource.h"
#include "avi/AviReader.h"
#include "support/RiffBuilder.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tavrin::media::test {

inline AviReadError OpenBytes(AviReader& reader, const QByteArray& bytes) {
  return reader.Open(std::make_unique<MemorySource>(bytes));
}

// Every sample of a stream, read through one buffer of MaxSampleSize bytes.
inline std::vector<QByteArray> ReadStream(AviReader& reader, int stream) {
  std::vector<QByteArray> samples;
  std::vector<std::uint8_t> buffer(reader.MaxSampleSize(stream));
  for (std::int64_t n = 0; n < reader.SampleCount(stream); ++n) {
    const AviSampleRead r = reader.ReadSample(stream, n, buffer);
    EXPECT_FALSE(r.error) << "sample " << n << ": " << r.error.text.toStdString();
    samples.emplace_back(reinterpret_cast<const char*>(buffer.data()), qsizetype(r.size));
  }
  return samples;
}

inline QByteArray Joined(const std::vector<QByteArray>& samples) {
  QByteArray all;
  for (const QByteArray& s : samples) all += s;
  return all;
}

inline QByteArray Le64(std::uint64_t v) {
  return tavrin::test::Le32(std::uint32_t(v)) + tavrin::test::Le32(std::uint32_t(v >> 32));
}

// The payload of a super index ("indx") over `count` ix## chunks, all offsets
// zero: tests patch them in once the file is laid out. Entry k starts at
// byte 24 + 16 k of the payload.
inline QByteArray SuperIndex(const char* chunkId, int count) {
  using tavrin::test::Le16;
  using tavrin::test::Le32;
  QByteArray b = Le16(4) + QByteArray(1, '\0') + QByteArray(1, '\0') + Le32(std::uint32_t(count)) +
                 QByteArray(chunkId, 4) + QByteArray(12, '\0');
  for (int k = 0; k < count; ++k) b += Le64(0) + Le32(0) + Le32(1);
  return b;
}

// The payload of a standard index ("ix##"): base offset and one
// (offset from base, size) pair per sample, key frames unless marked.
struct StdIndexEntry {
  std::uint32_t offset;
  std::uint32_t size;
  bool key = true;
};
inline QByteArray StandardIndex(const char* chunkId, std::uint64_t base, const std::vector<StdIndexEntry>& entries) {
  using tavrin::test::Le16;
  using tavrin::test::Le32;
  QByteArray b = Le16(2) + QByteArray(1, '\0') + QByteArray(1, '\1') + Le32(std::uint32_t(entries.size())) +
                 QByteArray(chunkId, 4) + Le64(base) + Le32(0);
  for (const StdIndexEntry& e : entries) b += Le32(e.offset) + Le32(e.size | (e.key ? 0 : 0x80000000u));
  return b;
}

// Writes a little-endian value into bytes already laid out.
inline void Patch32(QByteArray& bytes, qsizetype at, std::uint32_t v) { bytes.replace(at, 4, tavrin::test::Le32(v)); }
inline void Patch64(QByteArray& bytes, qsizetype at, std::uint64_t v) { bytes.replace(at, 8, Le64(v)); }

}  // namespace tavrin::media::test

// The writer's output file when what it writes repeats a mapped source file
// byte for byte (a piece cut out of a tape of the same layout): the bytes
// are gathered and copied by the system, and the file must come out exactly
// as if each append had been written, whatever happens to the source.
#include "avi/AviWriterFile.h"
#include "base/ByteSource.h"
#include "base/IoError.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace tavrin {
namespace {

constexpr int kChunks = 40;  // 5.8 MB: long enough to be copied by the system
constexpr int kFrame = 144000;
constexpr int kChunk = 8 + kFrame;

struct Source {
  Source() {
    bytes.resize(kChunks * kChunk);
    for (int c = 0; c < kChunks; ++c) {
      char* chunk = bytes.data() + c * kChunk;
      std::memcpy(chunk, "00__", 4);
      const std::uint32_t size = kFrame;
      std::memcpy(chunk + 4, &size, 4);
      for (int i = 0; i < kFrame; ++i) chunk[8 + i] = char((c * 7 + i) % 253);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    file.close();
    mapped = std::make_unique<FileSource>(path);
    EXPECT_TRUE(mapped->Map());
  }
  const std::uint8_t* Frame(int c) const { return mapped->View(std::int64_t(c) * kChunk + 8, kFrame).data(); }

  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("tape.avi"));
  QByteArray bytes;
  std::unique_ptr<FileSource> mapped;
};

// Appends chunks `from` to `to` - 1 as the AVI writer does: its own copy of
// the header, then the frame in place in the mapping.
void AppendChunks(AviWriterFile& out, const Source& source, int from, int to, const char* id = "00__") {
  for (int c = from; c < to; ++c) {
    char header[8];
    std::memcpy(header, id, 4);
    const std::uint32_t size = kFrame;
    std::memcpy(header + 4, &size, 4);
    out.Append(header, 8);
    out.Append(source.Frame(c), kFrame);
  }
}

TEST(AviWriterFile, RepeatedSourceBytesComeOutAsIfWritten) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    const char* id;
    int from, to;
    bool closeSourceFirst;
  };
  const Case cases[] = {
      {"a long piece", "00__", 3, 40, false},
      {"a short piece", "00__", 10, 12, false},
      {"headers of another layout", "00dc", 0, 40, false},
      {"the source closed before the piece is flushed", "00__", 0, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source local;
    ASSERT_NE(local.Frame(0), nullptr);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    AviWriterFile out(path, 1 << 20);
    out.Append("RIFF....", 8);
    AppendChunks(out, local, c.from, c.to, c.id);
    EXPECT_EQ(out.Position(), 8 + std::int64_t(c.to - c.from) * kChunk);
    if (c.closeSourceFirst) local.mapped.reset();
    out.Append("idx1", 4);
    out.WriteAt(4, "size", 4);  // patches bytes that may still wait in a run
    out.Close();

    QByteArray expected = "RIFFsize";
    for (int k = c.from; k < c.to; ++k) {
      QByteArray chunk = local.bytes.mid(k * kChunk, kChunk);
      chunk.replace(0, 4, c.id);
      expected += chunk;
    }
    expected += "idx1";
    EXPECT_TRUE(test::ReadBytes(path) == expected);
  }
}

TEST(AviWriterFile, ASourceCutShortBeforeItsBytesAreCopiedFailsTheWrite) {
  Source source;
  QTemporaryDir dir;
  AviWriterFile out(dir.filePath(QStringLiteral("piece.avi")), 1 << 20);
  AppendChunks(out, source, 0, 40);
  ASSERT_TRUE(QFile::resize(source.path, 10 * kChunk));
  EXPECT_THROW(out.Close(), IoError);
}

TEST(AviWriterFile, TruncatingDropsWhatWaitsToBeCopied) {
  Source source;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("piece.avi"));
  AviWriterFile out(path, 1 << 20);
  out.Append("head", 4);
  out.Flush();
  AppendChunks(out, source, 0, 40);
  out.Truncate(4);
  out.Append("tail", 4);
  out.Close();
  EXPECT_EQ(test::ReadBytes(path), QByteArray("headtail"));
}

}  // namespace
}  // namespace tavrin

// A file read through its mapping: the bytes in place, and a file that
// another program cuts short while it is mapped reads as zeros past its new
// end instead of stopping the program.
#include "base/ByteSource.h"
#include "base/MappedFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace tavrin {
namespace {

// 100000 bytes of 'x' in tape.avi in `dir`.
QString WriteTape(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("tape.avi"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(file.write(QByteArray(100000, 'x')), 100000);
  return path;
}

TEST(MappedFile, ViewsGiveTheFilesBytesAndACutFileReadsAsZeros) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.avi"));
  const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  QByteArray bytes(int(4 * page), '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(1 + i % 251);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  FileSource source(path);
  EXPECT_TRUE(source.View(0, 1).empty()) << "nothing before it is mapped";
  ASSERT_TRUE(source.Map());
  const std::span<const std::uint8_t> all = source.View(0, bytes.size());
  ASSERT_EQ(all.size(), std::size_t(bytes.size()));
  EXPECT_EQ(std::memcmp(all.data(), bytes.constData(), all.size()), 0);
  EXPECT_EQ(source.View(page, page).data(), all.data() + page);
  // Parts that do not lie wholly inside the file give nothing.
  EXPECT_TRUE(source.View(bytes.size() - 1, 2).empty());
  EXPECT_TRUE(source.View(-1, 1).empty());
  EXPECT_FALSE(source.CutWhileViewed());

  // Another program cuts the file to one page while it is mapped.
  ASSERT_TRUE(QFile::resize(path, page));
  EXPECT_EQ(all[std::size_t(page) - 1], std::uint8_t(bytes[int(page) - 1])) << "what is left reads as before";
  EXPECT_FALSE(source.CutWhileViewed());
  std::uint8_t sum = 0;
  for (std::int64_t i = 2 * page; i < 3 * page; ++i) sum |= all[std::size_t(i)];
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(source.CutWhileViewed());
}

TEST(MappedFile, BytesInAMappingAreTracedToTheirFile) {
  QTemporaryDir dir;
  const QString path = WriteTape(dir);

  FileSource source(path);
  ASSERT_TRUE(source.Map());
  const std::span<const std::uint8_t> view = source.View(4096, 50000);
  const std::optional<MappedFile::Origin> origin = MappedFile::Locate(view.data(), view.size());
  ASSERT_TRUE(origin.has_value());
  EXPECT_EQ(origin->offset, 4096);
  char byte = 0;
  ASSERT_EQ(::pread(origin->fd, &byte, 1, 4096), 1);
  EXPECT_EQ(byte, 'x');
  // Past the mapping's end, and memory of the program's own: no file.
  EXPECT_FALSE(MappedFile::Locate(view.data(), 100000).has_value());
  const QByteArray own(10, 'y');
  EXPECT_FALSE(MappedFile::Locate(own.constData(), 10).has_value());
}

TEST(MappedFile, AHeldMappingOutlivesItsFile) {
  QTemporaryDir dir;
  const QString path = WriteTape(dir);

  auto source = std::make_unique<FileSource>(path);
  ASSERT_TRUE(source->Map());
  const std::span<const std::uint8_t> view = source->View(4096, 50000);
  std::unique_ptr<MappedFile::Hold> hold = MappedFile::HoldBytes(view.data(), view.size());
  ASSERT_NE(hold, nullptr);
  EXPECT_TRUE(hold->Covers(view.data() + 10, 1000));
  EXPECT_FALSE(hold->Covers(view.data(), 100000)) << "past the end of the mapping";
  const QByteArray own(10, 'y');
  EXPECT_EQ(MappedFile::HoldBytes(own.constData(), 10), nullptr);

  source.reset();
  EXPECT_EQ(std::count(view.begin(), view.end(), 'x'), 50000) << "still mapped while held";
  EXPECT_FALSE(MappedFile::Locate(view.data(), 1).has_value()) << "no longer traced to a file";
  hold.reset();

  // The last hold of a mapping whose file went frees its place: many more
  // mappings than there are places can be made one after another.
  for (int i = 0; i < 200; ++i) {
    std::unique_ptr<MappedFile::Hold> h;
    {
      FileSource again(path);
      ASSERT_TRUE(again.Map()) << i;
      h = MappedFile::HoldBytes(again.View(0, 10).data(), 10);
    }
    ASSERT_NE(h, nullptr);
  }
}

}  // namespace
}  // namespace tavrin

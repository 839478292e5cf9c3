#pragma once
// Random-access reading of a file or of bytes in memory, so that every parser
// of file structures runs the same code on a real file and under a fuzzer.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>

namespace tavrin {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() const = 0;
  // Reads up to `count` bytes at `offset` into `buffer` and returns how many
  // arrived: fewer at the end of the data, 0 past it. Throws IoError when the
  // system reports a read error (a short read is not an error).
  virtual std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) = 0;
  // The bytes in place, for a source held in memory: empty when the source
  // is not, or when they do not all lie inside it. Valid while the source
  // lives; check CutWhileViewed after using them. Not for several threads
  // at once.
  virtual std::span<const std::uint8_t> View(std::int64_t offset, std::int64_t count);
  // True when the data shrank under a view, whose lost bytes read as zeros.
  virtual bool CutWhileViewed() const { return false; }
};

class MappedFile;

// A file opened for reading (others may go on reading and writing it).
class FileSource final : public ByteSource {
 public:
  // Throws IoError when the file cannot be opened or is not a regular file.
  explicit FileSource(const QString& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::int64_t Size() const override { return size_; }
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) override;
  // Maps the file so that View gives its bytes without a copy; false when
  // the system refuses (reading goes on as before).
  bool Map();
  std::span<const std::uint8_t> View(std::int64_t offset, std::int64_t count) override;
  bool CutWhileViewed() const override;

 private:
  QString path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::unique_ptr<MappedFile> mapped_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return bytes_.size(); }
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) override;
  std::span<const std::uint8_t> View(std::int64_t offset, std::int64_t count) override;

 private:
  QByteArray bytes_;
};

// Writes into an existing file at given offsets; never creates, truncates or
// extends a file.
class FilePatcher {
 public:
  // Throws IoError when the file cannot be opened for writing.
  explicit FilePatcher(const QString& path);
  ~FilePatcher();
  FilePatcher(const FilePatcher&) = delete;
  FilePatcher& operator=(const FilePatcher&) = delete;

  std::int64_t Size() const { return size_; }
  // Throws IoError on a write error or when the bytes would not lie inside the file.
  void WriteAt(std::int64_t offset, const void* data, std::int64_t count);
  // Flushes to the disk; throws IoError on failure.
  void Sync();

 private:
  QString path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace tavrin

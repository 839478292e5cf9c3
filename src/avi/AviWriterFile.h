#pragma once
// The output file of the AVI writer: sequential appends through a buffer, so
// small samples reach the disk in large writes, while large ones go out
// straight from the caller's memory together with what is buffered, in one
// system call and without a copy (but for the few bytes past the last 64 KiB
// boundary, which wait in the buffer), or, when they lie in a mapped source
// file on a file system that shares blocks, are copied by the system from
// that file; plus the in-place writes and the truncation that closing a
// file needs.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

struct iovec;

namespace tavrin {

class AviWriterFile {
 public:
  // Creates the file, or empties an existing one. Throws IoError. Buffers
  // under 128 KiB are made that large.
  AviWriterFile(const QString& path, std::size_t bufferSize);
  ~AviWriterFile();
  AviWriterFile(const AviWriterFile&) = delete;
  AviWriterFile& operator=(const AviWriterFile&) = delete;

  const QString& Path() const { return path_; }
  // Where the next appended byte goes.
  std::int64_t Position() const { return flushed_ + std::int64_t(used_); }
  // Bytes that reached the file; after a failed write, how far it got.
  std::int64_t Flushed() const { return flushed_; }

  // Throws IoError. A failed write drops whatever was buffered: the caller
  // learns from Flushed() how much of the file is real.
  void Append(const void* data, std::size_t count);
  void Flush();
  // Writes bytes that were already flushed (or lie past the end, which
  // extends the file). Throws IoError.
  void WriteAt(std::int64_t offset, const void* data, std::size_t count);
  // Drops whatever is buffered and cuts (or extends) the file to `size`,
  // which becomes the position. Throws IoError.
  void Truncate(std::int64_t size);
  // Flushes and closes; reports the errors the system keeps until close.
  void Close();

 private:
  void WriteAll(iovec* parts, int count);
  // Copies bytes of another open file to the end of this one, after what
  // is buffered; how many it copied (fewer where the system cannot).
  std::size_t CopyFromFile(int source, std::int64_t offset, std::size_t count);
  [[noreturn]] void Fail(int error) const;

  QString path_;
  int fd_ = -1;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::int64_t flushed_ = 0;
  bool sharesBlocks_ = false;  // the file system can share blocks between files
};

}  // namespace tavrin

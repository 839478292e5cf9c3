#pragma once
// The output file of the AVI writer: sequential appends through a buffer, so
// small samples reach the disk in large writes, while large ones go out
// straight from the caller's memory together with what is buffered, in one
// system call and without a copy; those that lie in a mapped source file
// wait (the mapping held) until a few megabytes of them go out in one call,
// or, on a file system that shares blocks, are copied by the system from
// that file. Plus the in-place writes and the truncation that closing a
// file needs.
#include "base/MappedFile.h"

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
  std::int64_t Position() const { return flushed_ + std::int64_t(queued_ + used_ - queuedUsed_); }
  // Bytes that reached the file; after a failed write, how far it got.
  std::int64_t Flushed() const { return flushed_; }

  // Throws IoError. A failed write drops whatever was buffered: the caller
  // learns from Flushed() how much of the file is real.
  void Append(const void* data, std::size_t count);
  void Flush();
  // Writes bytes that were already flushed (or lie past the end, which
  // extends the file). Throws IoError.
  void WriteAt(std::int64_t offset, const void* data, std::size_t count);
  // Drops whatever waits and cuts (or extends) the file to `size`,
  // which becomes the position. Throws IoError.
  void Truncate(std::int64_t size);
  // Flushes and closes; reports the errors the system keeps until close.
  void Close();

 private:
  // Adds the buffered bytes not yet waiting, then `count` bytes at `data`,
  // to the parts of the next write.
  void Queue(const std::uint8_t* data, std::size_t count);
  void QueueBuffered();
  void Drop();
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
  // The next write: partCount_ parts of queued_ bytes, the buffer's first
  // queuedUsed_ bytes among them; hold_ keeps the source mapped meanwhile.
  std::unique_ptr<iovec[]> parts_;
  int partCount_ = 0;
  std::size_t queued_ = 0;
  std::size_t queuedUsed_ = 0;
  std::unique_ptr<MappedFile::Hold> hold_;
  std::int64_t flushed_ = 0;
  bool sharesBlocks_ = false;  // the file system can share blocks between files
};

}  // namespace tavrin

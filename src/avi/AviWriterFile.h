#pragma once
// The output file of the AVI writer: sequential appends through a buffer, so
// small samples reach the disk in large writes, while large ones go out
// straight from the caller's memory together with what is buffered, in one
// system call and without a copy (but for the few bytes past the last 64 KiB
// boundary, which wait in the buffer); plus the in-place writes and the
// truncation that closing a file needs.
//
// Appends that repeat a stretch of a mapped source file byte for byte (a
// piece cut out of a tape of the same layout: chunk headers and frames as
// they lie in the source) are gathered into one run and copied by the
// system from the source file, as cp copies, without passing through our
// memory: in one go where the file system shares blocks between files or
// the run is long, else written as usual.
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
  std::int64_t Position() const { return flushed_ + std::int64_t(used_) + run_.length; }
  // Bytes that reached the file; after a failed write, how far it got.
  std::int64_t Flushed() const { return flushed_; }

  // Throws IoError. A failed write drops whatever was buffered: the caller
  // learns from Flushed() how much of the file is real.
  void Append(const void* data, std::size_t count);
  void Flush();
  // Writes bytes that were already flushed (or lie past the end, which
  // extends the file). Throws IoError.
  void WriteAt(std::int64_t offset, const void* data, std::size_t count);
  // Drops whatever is buffered or gathered and cuts (or extends) the file to `size`,
  // which becomes the position. Throws IoError.
  void Truncate(std::int64_t size);
  // Flushes and closes; reports the errors the system keeps until close.
  void Close();

 private:
  // A stretch of a source file that the appends since it began repeat.
  struct CopyRun {
    int fd = -1;                          // our own duplicate of the source's descriptor
    int sourceFd = -1;                    // the mapping's, to recognise the next bytes
    std::int64_t offset = 0;              // in the source
    std::int64_t length = 0;
    const std::uint8_t* end = nullptr;    // the mapped source byte after the run
  };
  void WriteAll(iovec* parts, int count);
  void FlushBuffer();
  // True when `count` bytes at `in` carry the run on: the next bytes of
  // the mapped source, or bytes equal to them.
  bool ContinuesRun(const std::uint8_t* in, std::size_t count) const;
  // Starts a run at mapped source bytes, taking in the buffered bytes just
  // before them where the source has the same ones (a chunk header); false
  // when they lie in no mapped file.
  bool StartRun(const std::uint8_t* in, std::size_t count);
  void FlushRun();
  void DropRun();
  // Copies bytes of another open file to the end of this one; how many it
  // copied (fewer where the system cannot).
  std::size_t CopyFromFile(int source, std::int64_t offset, std::size_t count);
  // The same bytes, read and written through the buffer.
  void ReadFromFile(int source, std::int64_t offset, std::size_t count);
  [[noreturn]] void Fail(int error) const;

  QString path_;
  int fd_ = -1;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::int64_t flushed_ = 0;
  bool sharesBlocks_ = false;  // the file system can share blocks between files
  CopyRun run_;
  // Short runs cost a read more than writing from memory: after a few with
  // no long one, this file's appends are not gathered any more.
  int shortRuns_ = 0;
  bool longRunSeen_ = false;
};

}  // namespace tavrin

/*
 * Implements random-access reading over a regular file or an in-memory byte array, and in-place
 * writing into an existing file. FileSource and FilePatcher both open through OpenRegular, which
 * refuses anything but a regular file and records its size once, at open time. File reads and
 * writes go through pread and pwrite loops that retry on EINTR and resume after partial transfers.
 * A FileSource gives in-place views only after Map has succeeded, and both view paths share Part's
 * bounds check.
 */
#include "base/ByteSource.h"

#include "base/IoError.h"
#include "base/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {
namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens a regular file; a folder or a device is refused with a clear reason.
int OpenRegular(const QString& path, int flags, std::int64_t* size) {
  const QByteArray name = path.toLocal8Bit();
  // O_CLOEXEC keeps the descriptor from passing into programs started by exec.
  const int fd = ::open(name.constData(), flags | O_CLOEXEC);
  if (fd < 0) throw IoError(path, ErrnoText(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved first because close may overwrite it.
    const int error = errno;
    ::close(fd);
    throw IoError(path, ErrnoText(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw IoError(path, QStringLiteral("not a regular file"));
  }
  *size = st.st_size;
  return fd;
}

// The part [offset, offset + count) of `size` bytes at `data`, or nothing.
std::span<const std::uint8_t> Part(const std::uint8_t* data, std::int64_t size, std::int64_t offset,
                                   std::int64_t count) {
  // Comparing count with size - offset, not offset + count with size, cannot overflow. Example:
  // size 10, offset 8, count 3 gives 3 > 2, so the result is empty.
  if (!data || offset < 0 || count < 0 || offset > size || count > size - offset) return {};
  return {data + offset, std::size_t(count)};
}

}  // namespace

// The default view is empty, so callers fall back to ReadAt.
std::span<const std::uint8_t> ByteSource::View(std::int64_t, std::int64_t) { return {}; }

FileSource::FileSource(const QString& path) : path_(path) { fd_ = OpenRegular(path, O_RDONLY, &size_); }

FileSource::~FileSource() {
  // The mapping is released before the descriptor it was made from is closed.
  mapped_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Map() {
  // Once a mapping exists, further calls keep it; after a refusal the next call tries again.
  if (!mapped_) mapped_ = MappedFile::Map(fd_, size_);
  return mapped_ != nullptr;
}

std::span<const std::uint8_t> FileSource::View(std::int64_t offset, std::int64_t count) {
  if (!mapped_) return {};
  const std::span<const std::uint8_t> part = Part(mapped_->Data(), mapped_->Size(), offset, count);
  // WillRead is passed only a range that was actually handed out.
  if (!part.empty()) mapped_->WillRead(offset, count);
  return part;
}

bool FileSource::CutWhileViewed() const { return mapped_ && mapped_->Cut(); }

std::int64_t FileSource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) {
  if (offset < 0 || count <= 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    // pread takes an explicit offset and leaves the descriptor's file position as it was.
    const ssize_t n = ::pread(fd_, out + done, size_t(count - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(path_, ErrnoText(errno));
    }
    // At end of file the loop stops with a short count: size 100, offset 90, count 20 returns 10.
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t MemorySource::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) {
  // An offset at or past the end returns 0, as the ByteSource contract requires.
  if (offset < 0 || count <= 0 || offset >= bytes_.size()) return 0;
  const std::int64_t n = std::min<std::int64_t>(count, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.constData() + offset, size_t(n));
  return n;
}

std::span<const std::uint8_t> MemorySource::View(std::int64_t offset, std::int64_t count) {
  return Part(reinterpret_cast<const std::uint8_t*>(bytes_.constData()), bytes_.size(), offset, count);
}

FilePatcher::FilePatcher(const QString& path) : path_(path) { fd_ = OpenRegular(path, O_RDWR, &size_); }

FilePatcher::~FilePatcher() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePatcher::WriteAt(std::int64_t offset, const void* data, std::int64_t count) {
  // Bounds use the size from open time, so a write can never extend the file: with size 100,
  // offset 96 and count 8, it throws.
  if (offset < 0 || count < 0 || offset + count > size_)
    throw IoError(path_, QStringLiteral("write outside the file at offset %1").arg(offset));
  const auto* in = static_cast<const char*>(data);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, in + done, size_t(count - done), off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(path_, ErrnoText(errno));
    }
    // A partial pwrite is continued from where it stopped.
    done += n;
  }
}

void FilePatcher::Sync() {
  if (::fsync(fd_) != 0) throw IoError(path_, ErrnoText(errno));
}

}  // namespace tavrin

#include "avi/AviWriterFile.h"

#include "base/IoError.h"
#include "base/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tavrin {
namespace {

// Samples at least this large are not copied into the buffer: they go out
// from the caller's memory, with the buffered bytes around them, in one
// writev. Measured on DV frames, the copy costs more than the extra parts.
constexpr std::size_t kDirectBytes = 64 << 10;
// Samples that lie in a mapped source file wait, as parts of the next
// writev, until about this much is waiting: the system takes a few large
// writes faster than many of one frame each (12 % on DV frames, measured on
// ext4). The reader's mapping keeps a megabyte before what it reads in
// place, so the samples waiting are still mapped when they go out.
constexpr std::size_t kBatchBytes = 512 << 10;
constexpr int kMostParts = 2 * int(kBatchBytes / kDirectBytes) + 2;
// The buffer must take any sample below kDirectBytes.
constexpr std::size_t kMinBuffer = 2 * kDirectBytes;

// Btrfs, XFS, bcachefs, NFS (server-side copy) and OCFS2: a copy between
// files there can share blocks instead of copying them.
bool SharesBlocks(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9123683EUL:  // btrfs
    case 0x58465342UL:  // xfs
    case 0xCA451A4EUL:  // bcachefs
    case 0x6969UL:      // nfs
    case 0x7461636FUL:  // ocfs2
      return true;
    default:
      return false;
  }
}

}  // namespace

AviWriterFile::AviWriterFile(const QString& path, std::size_t bufferSize)
    : path_(path), capacity_(std::max(bufferSize, kMinBuffer)) {
  buffer_.reset(new std::uint8_t[capacity_]);
  parts_.reset(new iovec[kMostParts]);
  const QByteArray name = path.toLocal8Bit();
  fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(errno);
  sharesBlocks_ = SharesBlocks(fd_);
}

AviWriterFile::~AviWriterFile() {
  if (fd_ >= 0) ::close(fd_);
}

void AviWriterFile::Fail(int error) const { throw IoError(path_, QString::fromLocal8Bit(std::strerror(error))); }

void AviWriterFile::Append(const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (count >= kDirectBytes) {
    // On a file system that shares blocks between files, bytes that lie
    // unchanged in a mapped source file are copied by the system, as cp
    // copies them: the new file shares the source's blocks where it can.
    // Elsewhere the system would copy them as a write from memory does, a
    // little more slowly (measured on ext4), so they are written.
    if (const std::optional<MappedFile::Origin> origin = sharesBlocks_ ? MappedFile::Locate(in, count) : std::nullopt) {
      const std::size_t copied = CopyFromFile(origin->fd, origin->offset, count);
      in += copied;
      count -= copied;
      if (count == 0) return;
    }
    if (!hold_ || !hold_->Covers(in, count)) {
      // What waits of the mapping held so far goes out before it is let go.
      if (hold_) Flush();
      hold_ = MappedFile::HoldBytes(in, count);
    }
    Queue(in, count);
    // Bytes of the caller's own memory may change once this returns. Room
    // stays for one more sample and the buffer after it.
    if (!hold_ || queued_ >= kBatchBytes || partCount_ + 3 > kMostParts) Flush();
    return;
  }
  if (used_ + count > capacity_) Flush();
  std::memcpy(buffer_.get() + used_, in, count);
  used_ += count;
}

void AviWriterFile::Queue(const std::uint8_t* data, std::size_t count) {
  QueueBuffered();
  parts_[partCount_++] = {const_cast<std::uint8_t*>(data), count};
  queued_ += count;
}

void AviWriterFile::QueueBuffered() {
  if (used_ == queuedUsed_) return;
  parts_[partCount_++] = {buffer_.get() + queuedUsed_, used_ - queuedUsed_};
  queued_ += used_ - queuedUsed_;
  queuedUsed_ = used_;
}

std::size_t AviWriterFile::CopyFromFile(int source, std::int64_t offset, std::size_t count) {
  Flush();
  auto from = off_t(offset);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::copy_file_range(source, &from, fd_, nullptr, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    // Where the system cannot copy between these files, or the source
    // ends early (cut short meanwhile), the rest is written from memory.
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
      break;
    if (n < 0) Fail(errno);
    if (n == 0) break;
    flushed_ += n;
    done += std::size_t(n);
  }
  return done;
}

void AviWriterFile::Flush() {
  QueueBuffered();
  const int count = partCount_;
  Drop();
  if (count > 0) WriteAll(parts_.get(), count);
}

void AviWriterFile::Drop() {
  used_ = 0;
  queuedUsed_ = 0;
  queued_ = 0;
  partCount_ = 0;
}

// Writes every part, advancing `flushed_` by each byte the system takes,
// also when it then fails, so that the caller knows how much of the file is
// real.
void AviWriterFile::WriteAll(iovec* parts, int count) {
  while (count > 0) {
    const ssize_t n = ::writev(fd_, parts, count);
    if (n < 0 && errno == EINTR) continue;
    // Only bytes of a mapped source can be out of reach: its file lost them.
    if (n < 0 && errno == EFAULT && hold_)
      throw IoError(path_, QStringLiteral("its source was cut short by another program while it was read"));
    if (n < 0) Fail(errno);
    flushed_ += n;
    auto left = std::size_t(n);
    for (; count > 0 && left >= parts->iov_len; ++parts, --count) left -= parts->iov_len;
    if (count == 0) return;
    if (n == 0) Fail(EIO);  // no progress on a regular file: never a full disk's way
    parts->iov_base = static_cast<std::uint8_t*>(parts->iov_base) + left;
    parts->iov_len -= left;
  }
}

void AviWriterFile::WriteAt(std::int64_t offset, const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, in + done, count - done, off_t(offset + std::int64_t(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += std::size_t(n);
  }
}

void AviWriterFile::Truncate(std::int64_t size) {
  Drop();
  if (::ftruncate(fd_, off_t(size)) != 0 || ::lseek(fd_, off_t(size), SEEK_SET) < 0) Fail(errno);
  flushed_ = size;
}

void AviWriterFile::Close() {
  Flush();
  hold_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
}

}  // namespace tavrin

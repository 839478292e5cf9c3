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
// with the buffered bytes in one writev. Measured on DV frames, the copy
// (and the larger writes it makes) costs more than the extra system call.
constexpr std::size_t kDirectBytes = 64 << 10;
// Appends end at a multiple of this, the rest waiting in the buffer: whole,
// aligned blocks go into the page cache and out to the disk faster (by 10 to
// 15 % on DV frames, measured).
constexpr std::int64_t kAlign = 64 << 10;
// The buffer keeps up to kAlign - 1 bytes after a write and must still take
// any sample below kDirectBytes.
constexpr std::size_t kMinBuffer = kAlign + kDirectBytes;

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

// A run at least this long is copied by the system also where it copies
// the bytes: one call then costs less than passing them through our memory,
// as cp does it.
constexpr std::int64_t kLongRun = 4 << 20;
// Runs shorter than kLongRun (single frames of an interleaved output) after
// which, with no long one, gathering stops for the file.
constexpr int kShortRunsToGiveUp = 3;
// The buffered bytes a run may take in before its first mapped bytes: a
// chunk header.
constexpr std::size_t kRunLead = 8;

}  // namespace

AviWriterFile::AviWriterFile(const QString& path, std::size_t bufferSize)
    : path_(path), capacity_(std::max(bufferSize, kMinBuffer)) {
  buffer_.reset(new std::uint8_t[capacity_]);
  const QByteArray name = path.toLocal8Bit();
  fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(errno);
  sharesBlocks_ = SharesBlocks(fd_);
}

AviWriterFile::~AviWriterFile() {
  DropRun();
  if (fd_ >= 0) ::close(fd_);
}

void AviWriterFile::Fail(int error) const { throw IoError(path_, QString::fromLocal8Bit(std::strerror(error))); }

void AviWriterFile::Append(const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  if (run_.fd >= 0) {
    if (ContinuesRun(in, count)) {
      run_.length += std::int64_t(count);
      run_.end += count;
      return;
    }
    FlushRun();
  }
  if (count >= kDirectBytes) {
    if ((shortRuns_ < kShortRunsToGiveUp || longRunSeen_) && StartRun(in, count)) return;
    const auto tail = std::size_t((Position() + std::int64_t(count)) % kAlign);
    iovec parts[2] = {{buffer_.get(), used_}, {const_cast<std::uint8_t*>(in), count - tail}};
    WriteAll(parts, 2);
    std::memcpy(buffer_.get(), in + count - tail, tail);
    used_ = tail;
    return;
  }
  if (used_ + count > capacity_) {
    // More than kAlign bytes are buffered, so an aligned offset lies among them.
    const auto tail = std::size_t(Position() % kAlign);
    iovec head{buffer_.get(), used_ - tail};
    WriteAll(&head, 1);
    std::memmove(buffer_.get(), buffer_.get() + head.iov_len, tail);
    used_ = tail;
  }
  std::memcpy(buffer_.get() + used_, in, count);
  used_ += count;
}

bool AviWriterFile::ContinuesRun(const std::uint8_t* in, std::size_t count) const {
  const std::optional<MappedFile::Origin> next = MappedFile::Locate(run_.end, count);
  if (!next || next->fd != run_.sourceFd || next->offset != run_.offset + run_.length) return false;
  return in == run_.end || std::memcmp(in, run_.end, count) == 0;
}

bool AviWriterFile::StartRun(const std::uint8_t* in, std::size_t count) {
  std::optional<MappedFile::Origin> origin = MappedFile::Locate(in, count);
  if (!origin) return false;
  // The chunk header just buffered is most often the source's own, right
  // before the frame: the run then covers it too, and the next header and
  // frame carry it on.
  std::size_t lead = std::min<std::size_t>({kRunLead, used_, std::size_t(origin->offset)});
  if (lead > 0) {
    const std::optional<MappedFile::Origin> before = MappedFile::Locate(in - lead, count + lead);
    if (before && before->fd == origin->fd && std::memcmp(buffer_.get() + used_ - lead, in - lead, lead) == 0) {
      origin = before;
    } else {
      lead = 0;
    }
  }
  // Our own descriptor: the source may be closed before the run is copied.
  const int fd = ::fcntl(origin->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  used_ -= lead;
  run_ = {fd, origin->fd, origin->offset, std::int64_t(count + lead), in + count};
  return true;
}

void AviWriterFile::FlushRun() {
  if (run_.fd < 0) return;
  FlushBuffer();
  const CopyRun run = run_;
  run_.length = 0;  // the position now counts it as written, or lost on a failure
  struct CloseAtEnd {
    CopyRun& run;
    ~CloseAtEnd() {
      ::close(run.fd);
      run = {};
    }
  } closeAtEnd{run_};
  const bool longRun = run.length >= kLongRun;
  if (longRun) {
    longRunSeen_ = true;
  } else {
    ++shortRuns_;
  }
  std::size_t copied = 0;
  if (longRun || sharesBlocks_) copied = CopyFromFile(run.fd, run.offset, std::size_t(run.length));
  ReadFromFile(run.fd, run.offset + std::int64_t(copied), std::size_t(run.length) - copied);
}

void AviWriterFile::DropRun() {
  if (run_.fd >= 0) ::close(run_.fd);
  run_ = {};
}

void AviWriterFile::ReadFromFile(int source, std::int64_t offset, std::size_t count) {
  while (count > 0) {
    const std::size_t want = std::min(count, capacity_);
    const ssize_t n = ::pread(source, buffer_.get(), want, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    // The source was cut short after its bytes were handed over: what this
    // file should repeat is gone.
    if (n == 0) throw IoError(path_, QStringLiteral("the source file was cut short while it was copied"));
    used_ = std::size_t(n);
    FlushBuffer();
    offset += n;
    count -= std::size_t(n);
  }
}

std::size_t AviWriterFile::CopyFromFile(int source, std::int64_t offset, std::size_t count) {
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

void AviWriterFile::FlushBuffer() {
  if (used_ == 0) return;
  iovec all{buffer_.get(), used_};
  WriteAll(&all, 1);
}

void AviWriterFile::Flush() {
  FlushBuffer();
  FlushRun();
}

// Writes every part, advancing `flushed_` by each byte the system takes,
// also when it then fails, so that the caller knows how much of the file is
// real.
void AviWriterFile::WriteAll(iovec* parts, int count) {
  used_ = 0;
  while (count > 0) {
    const ssize_t n = ::writev(fd_, parts, count);
    if (n < 0 && errno == EINTR) continue;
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
  if (offset + std::int64_t(count) > flushed_) Flush();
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
  used_ = 0;
  DropRun();
  if (::ftruncate(fd_, off_t(size)) != 0 || ::lseek(fd_, off_t(size), SEEK_SET) < 0) Fail(errno);
  flushed_ = size;
}

void AviWriterFile::Close() {
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
}

}  // namespace tavrin

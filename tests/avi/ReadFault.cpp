/*
 * Replaces pread and pread64 for the whole test program with a wrapper that fails with EIO when a
 * live ReadFault covers the read, and otherwise passes it to the kernel. A ReadFault records one
 * file by device and inode in a shared global, and its destructor turns that off.
 */
#include "ReadFault.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Armed {
  std::atomic<bool> on{false};
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t from = 0;
  std::atomic<int> failures{0};
};
Armed gFault;

ssize_t FaultyPread(int fd, void* buffer, size_t count, off_t offset) {
  // A read fails once any of its bytes reaches `from`: offset 100 with count 50 fails for from 149
  // but not for from 150.
  if (gFault.on.load() && count > 0 && std::int64_t(offset) + std::int64_t(count) > gFault.from) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == gFault.device && st.st_ino == gFault.inode) {
      ++gFault.failures;
      errno = EIO;
      return -1;
    }
  }
  // The system call is made directly because calling pread here would re-enter this same
  // definition.
  return ssize_t(::syscall(SYS_pread64, fd, buffer, count, offset));
}

}  // namespace

// The program's file reads (base/ByteSource) call pread; linked into this
// test program, these definitions come before the C library's.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return FaultyPread(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return FaultyPread(fd, buffer, count, offset);
}

namespace tavrin::test {

ReadFault::ReadFault(const QString& path, std::int64_t from) {
  struct stat st {};
  if (::stat(path.toLocal8Bit().constData(), &st) != 0) return;
  gFault.device = st.st_dev;
  gFault.inode = st.st_ino;
  gFault.from = from;
  gFault.failures = 0;
  gFault.on = true;
}

ReadFault::~ReadFault() { gFault.on = false; }

int ReadFault::Failures() const { return gFault.failures.load(); }

}  // namespace tavrin::test

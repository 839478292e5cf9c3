#include "base/MappedFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tavrin {
namespace {

// The mappings the handler knows, in slots that the handler reads without a
// lock. A mapping beyond the last slot is not made: its reader reads the
// file instead.
struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
  // Under slotLock; the handler never reads them. A slot stays taken while
  // holds keep its mapping after its MappedFile is gone.
  int fd = -1;
  bool taken = false;
  int holds = 0;
  void* data = nullptr;
  std::size_t size = 0;
};
constexpr int kSlots = 64;
std::array<Slot, kSlots> slots;
std::mutex slotLock;  // taking and freeing slots, never in the handler

// Under slotLock: the slot of the live mapping that holds `count` bytes at
// `data`, or -1.
int SlotHolding(const void* data, std::size_t count) {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = slots[std::size_t(i)];
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (slot.fd >= 0 && at >= begin && at < end && count <= end - at) return i;
  }
  return -1;
}

// Under slotLock.
void Unmap(Slot& slot) {
  ::munmap(slot.data, slot.size);
  ::close(slot.fd);
  slot.fd = -1;
  slot.data = nullptr;
  slot.taken = false;
}

struct sigaction previousBus {};
std::uintptr_t pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    if (address < slot.begin.load(std::memory_order_acquire) || address >= slot.end.load(std::memory_order_acquire))
      continue;
    // Zeros in place of the lost page; the faulting read is then repeated
    // and finds them.
    const auto page = address & ~(pageSize - 1);
    if (::mmap(reinterpret_cast<void*>(page), std::size_t(pageSize), PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      slot.cut.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  // Not a mapping of ours: what would have happened without this handler.
  if (previousBus.sa_flags & SA_SIGINFO) {
    previousBus.sa_sigaction(signal, info, context);
  } else if (previousBus.sa_handler != SIG_IGN && previousBus.sa_handler != SIG_DFL) {
    previousBus.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBus);
  });
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Map(int fd, std::int64_t size) {
  if (size <= 0 || std::uint64_t(size) > SIZE_MAX) return nullptr;
  InstallHandler();
  std::lock_guard lock(slotLock);
  int free = -1;
  for (int i = 0; i < kSlots && free < 0; ++i)
    if (!slots[std::size_t(i)].taken) free = i;
  if (free < 0) return nullptr;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  void* data = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    ::close(own);
    return nullptr;
  }
  Slot& slot = slots[std::size_t(free)];
  slot.fd = own;
  slot.taken = true;
  slot.data = data;
  slot.size = std::size_t(size);
  slot.cut.store(false);
  slot.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
  slot.end.store(reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size), std::memory_order_release);
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(data), size, free));
}

MappedFile::~MappedFile() {
  std::lock_guard lock(slotLock);
  Slot& slot = slots[std::size_t(slot_)];
  slot.end.store(0, std::memory_order_release);
  slot.begin.store(0, std::memory_order_release);
  if (slot.holds == 0) Unmap(slot);
}

std::unique_ptr<MappedFile::Hold> MappedFile::HoldBytes(const void* data, std::size_t count) {
  std::lock_guard lock(slotLock);
  const int i = SlotHolding(data, count);
  if (i < 0) return nullptr;
  Slot& slot = slots[std::size_t(i)];
  ++slot.holds;
  return std::unique_ptr<Hold>(new Hold(i, slot.begin.load(), slot.end.load()));
}

MappedFile::Hold::~Hold() {
  std::lock_guard lock(slotLock);
  Slot& slot = slots[std::size_t(slot_)];
  // The MappedFile went while this held it: the mapping goes now.
  if (--slot.holds == 0 && slot.end.load(std::memory_order_acquire) == 0) Unmap(slot);
}

bool MappedFile::Hold::Covers(const void* data, std::size_t count) const {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  return at >= begin_ && at < end_ && count <= end_ - at;
}

std::optional<MappedFile::Origin> MappedFile::Locate(const void* data, std::size_t count) {
  std::lock_guard lock(slotLock);
  const int i = SlotHolding(data, count);
  if (i < 0) return std::nullopt;
  const Slot& slot = slots[std::size_t(i)];
  return Origin{slot.fd, std::int64_t(reinterpret_cast<std::uintptr_t>(data) - slot.begin.load())};
}

void MappedFile::WillRead(std::int64_t offset, std::int64_t count) {
  // Large enough that the call costs little per page, small enough that a
  // seek does not map much that is never read.
  constexpr std::int64_t kWindow = 4 << 20;
  // Windows start at a multiple of 2 MiB, the size of the system's large
  // pages: a file in the page cache in such pages is then mapped a large
  // page at a time, and unmapping a window passed never splits one.
  constexpr std::int64_t kAlign = 2 << 20;
  // A window keeps at least this much before the bytes asked for: a writer
  // hands bytes it was given to the system a few samples later (a half
  // megabyte at most), and those must not fault back into a part already
  // unmapped, where they would stay.
  constexpr std::int64_t kBehind = 1 << 20;
  if (offset >= readyFrom_ && offset + count <= readyTo_) return;
  const std::int64_t oldFrom = readyFrom_, oldTo = readyTo_;
  readyFrom_ = std::clamp<std::int64_t>(offset - kBehind, 0, size_) / kAlign * kAlign;
  readyTo_ = std::min(size_, readyFrom_ + std::max(kWindow, offset + count - readyFrom_));
  // The window left behind is unmapped from the process (the pages stay in
  // the page cache, and bytes still in use there fault back in from it), so
  // that reading a capture of any length keeps the same few windows mapped
  // instead of the whole file counting as the process's memory.
  const auto release = [this](std::int64_t from, std::int64_t to) {
    if (to > from) ::madvise(const_cast<std::uint8_t*>(data_) + from, std::size_t(to - from), MADV_DONTNEED);
  };
  release(oldFrom, std::min(oldTo, readyFrom_));
  release(std::max(oldFrom, readyTo_), oldTo);
  // Errors (an old system without the call, a file cut short) leave the
  // pages to be mapped as they are read.
  ::madvise(const_cast<std::uint8_t*>(data_) + readyFrom_, std::size_t(readyTo_ - readyFrom_), MADV_POPULATE_READ);
}

bool MappedFile::Cut() const { return slots[std::size_t(slot_)].cut.load(std::memory_order_acquire); }

}  // namespace tavrin

#pragma once
// A read-only view of a whole file in memory, so that the bytes of large
// files reach the stages that read them (and the file being written) without
// being copied on the way in.
//
// Another program may cut the file short while it is mapped; reading the
// lost part would then stop the program with SIGBUS. A handler installed with
// the first mapping puts zeros under such a page instead and marks the
// mapping as cut, which its reader checks after using the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {

class MappedFile {
 public:
  // Maps `size` bytes of the open file `fd`; null when the system refuses
  // (the caller reads the file as before). The file descriptor may be closed
  // afterwards.
  static std::unique_ptr<MappedFile> Map(int fd, std::int64_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::uint8_t* Data() const { return data_; }
  // Says that [offset, offset + count) is about to be read: the pages of a
  // window from there on are mapped in one go, instead of one fault after
  // another while the bytes are used. For one reading thread.
  void WillRead(std::int64_t offset, std::int64_t count);
  std::int64_t Size() const { return size_; }
  // True once a read fell into a part of the file that no longer exists;
  // the bytes read there were zeros.
  bool Cut() const;

  // Where `count` bytes at `data` come from when they lie in one mapped
  // file: a descriptor of that file (valid while the mapping lives) and the
  // offset, so that a writer can have the system copy them file to file.
  struct Origin {
    int fd = -1;
    std::int64_t offset = 0;
  };
  static std::optional<Origin> Locate(const void* data, std::size_t count);

  // Keeps a mapping in place, also past the end of its MappedFile, for as
  // long as it lives, so that a writer may hand bytes of it to the system
  // some time after it was given them.
  class Hold {
   public:
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool Covers(const void* data, std::size_t count) const;

   private:
    friend class MappedFile;
    Hold(int slot, std::uintptr_t begin, std::uintptr_t end) : slot_(slot), begin_(begin), end_(end) {}
    int slot_;
    std::uintptr_t begin_, end_;
  };
  // A hold of the mapping that `count` bytes at `data` lie in; null when
  // they lie in none.
  static std::unique_ptr<Hold> HoldBytes(const void* data, std::size_t count);

 private:
  MappedFile(const std::uint8_t* data, std::int64_t size, int slot) : data_(data), size_(size), slot_(slot) {}

  const std::uint8_t* data_;
  std::int64_t size_;
  int slot_;
  std::int64_t readyFrom_ = 0, readyTo_ = 0;  // the window mapped last
};

}  // namespace tavrin

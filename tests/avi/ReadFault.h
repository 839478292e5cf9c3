#pragma once
// Makes reads of one file fail as a failing disk does (EIO), from a given
// byte on, for the code under test in this test program: its pread calls go
// through the definition in ReadFault.cpp, which passes every other read on
// to the kernel unchanged.
#include <QString>
#include <cstdint>

namespace tavrin::test {

// While it lives, reads of `path` (the file, whatever name opens it) that
// reach byte `from` or beyond fail with EIO.
class ReadFault {
 public:
  ReadFault(const QString& path, std::int64_t from);
  ~ReadFault();
  ReadFault(const ReadFault&) = delete;
  ReadFault& operator=(const ReadFault&) = delete;

  // Reads that failed so far.
  int Failures() const;
};

}  // namespace tavrin::test

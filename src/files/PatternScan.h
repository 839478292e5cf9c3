#pragma once
// Finding the files that a pattern, a folder or a playlist names: the
// directory walk of the opening thread, without the thread.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>

class QByteArray;

namespace tavrin {

// A pattern split into its folder (with a trailing "/", empty when the
// pattern has none) and its last part, the mask.
struct SplitPatternResult {
  QString folder;
  QString mask;
};
SplitPatternResult SplitPattern(const QString& pattern);

// True when the mask has a "*" or "?".
bool HasWildcards(QStringView mask);
// Whether a name matches a mask: "*" stands for any run of characters, "?"
// for one, letters match in either case; "*.*" and "*" match every name,
// with or without a dot. A mask without wildcards matches only itself.
bool MaskMatches(QStringView mask, QStringView name);

// The lines of a playlist that name files: decoded by byte-order mark (UTF-16
// either way, UTF-8, else UTF-8 or Windows-1252), trimmed, without empty
// lines and lines starting with "#".
QStringList PlayListEntries(const QByteArray& bytes);

// What a scan reports. acceptExtension runs on the scanning thread; the other
// two wherever the owner wants them (the opening thread hands them over to
// the user-interface thread).
struct ScanHandlers {
  // The lower-case extension with its dot ("" for none) -> list it? Unset
  // accepts every file.
  std::function<bool(const QString& ext)> acceptExtension;
  // A recursive scan entered this folder (with a trailing "/").
  std::function<void(const QString& folder)> folderFound;
  // A file to list (folder with its "/", and name); returns whether it was
  // listed, which is what the scans count.
  std::function<bool(const QString& folder, const QString& name)> fileFound;
};

// One job's scans. Every folder (by device and inode) is walked at most
// once per mask and scanner, so symbolic links and bind mounts that lead back into a
// folder already walked, or into one another, end no walk in a loop.
class PatternScanner {
 public:
  PatternScanner(ScanHandlers handlers, const std::atomic<bool>& abort);

  // The files the pattern names; a recursive scan also enters the folders it
  // names, and the folders below them with the same mask. A pattern whose
  // last part names a folder scans that folder whole ("*.*"). Stops as soon
  // as the abort flag is set; returns the number of files listed.
  int ScanPattern(const QString& pattern, bool recursive);

  // Every entry of the playlist through ScanPattern without recursion;
  // relative entries are taken from the playlist's folder. A playlist that
  // cannot be read lists nothing.
  int ReadPlayList(const QString& path);

  // On: a recursive scan stays on the file system of the folder it starts
  // in (a walk of "/" must not wander into /proc or another disk).
  void SetOneFileSystem(bool on) { oneFileSystem_ = on; }

 private:
  // True the first time a folder is walked with this mask.
  bool FirstVisit(const QString& folder, const QString& mask);
  bool Aborted() const { return abort_.load(std::memory_order_relaxed); }
  // The entries of the folder that match the mask.
  int ScanFolder(const QString& folder, const QString& mask, bool recursive);
  int ScanEntry(const QString& folder, const QString& name, const QString& mask, bool recursive);

  ScanHandlers handlers_;
  const std::atomic<bool>& abort_;
  std::set<std::tuple<std::uint64_t, std::uint64_t, QString>> visited_;
  bool oneFileSystem_ = false;
  int depth_ = 0;  // of recursive scans under way
  std::uint64_t device_ = 0;  // of the outermost one
};

}  // namespace tavrin

#pragma once
// Writes a video's scene file one scene at a time, so that the file is
// complete and readable after every scene: scene builders add scenes while a
// long video streams and may be stopped at any moment.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace tavrin {

struct TSceneClass;
class PendingFile;

class TwriteScene {
 public:
  enum class Replace {
    // The scene file is replaced at once and grows scene by scene: what
    // builders that may be stopped at any moment need.
    AtOnce,
    // The new file is written under a temporary name and takes the scene
    // file's place only when closed complete: a save that fails leaves the
    // scene file as it was.
    WhenComplete,
  };
  // Replaces the scene file beside the video (its extension becomes ".scn")
  // by one that holds the header and no scene yet. Never throws: a file that
  // cannot be made leaves the writer failed (Ok() false).
  explicit TwriteScene(const QString& videoPath, Replace replace = Replace::AtOnce);
  ~TwriteScene();
  TwriteScene(const TwriteScene&) = delete;
  TwriteScene& operator=(const TwriteScene&) = delete;

  // Appends the scene and then updates the count. Scenes go in frame order;
  // the first one is stored as starting at frame 0. Line breaks inside a
  // title or subtitle are stored as spaces (the caption's own line break
  // separates the two), and texts are cut to 254 UTF-16 code units. False
  // when the writer has failed or already holds the 65535 scenes a file can
  // count; the file then keeps the scenes added before.
  bool AddScene(const TSceneClass& scene);
  // Closes the file, complete with the scenes added; nothing more is added.
  // With Replace::WhenComplete the file then takes the scene file's place
  // (Ok() false, and the scene file unchanged, when it cannot).
  void Close();

  const QString& Path() const { return path_; }
  std::uint32_t Count() const { return count_; }
  // False once the file could not be created or written; the error is in
  // ErrorText and nothing more is written.
  bool Ok() const { return error_.isEmpty() && (fd_ >= 0 || closed_); }
  const QString& ErrorText() const { return error_; }

 private:
  bool WriteAt(std::int64_t offset, const char* data, qsizetype size);
  void Fail(const QString& what);

  QString path_;
  QString videoPath_;
  std::unique_ptr<PendingFile> pending_;
  int fd_ = -1;
  bool closed_ = false;
  QString error_;
  std::int64_t countOffset_ = 0;
  std::int64_t end_ = 0;
  std::uint32_t count_ = 0;
  QByteArray record_;  // reused for every record
};

}  // namespace tavrin

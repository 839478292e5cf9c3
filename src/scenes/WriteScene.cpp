#include "scenes/WriteScene.h"

#include "base/IoError.h"
#include "base/Paths.h"
#include "base/PendingFile.h"
#include "scenes/SceneClass.h"
#include "scenes/ScnFormat.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin {
namespace {

// A title or subtitle is one line of the stored caption; a line break of its
// own would move the rest of it into the next field when read back.
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

void AppendFlagsAndTail(QByteArray& out, const TSceneClass& scene, bool caption, bool picture) {
  if (picture) scn::AppendU32(out, std::uint32_t(scene.ThumbOffset));
  if (caption)
    scn::AppendCountedString(out, OneLine(scene.Title) + QStringLiteral("\r\n") + OneLine(scene.SubTitle));
}

}  // namespace

TwriteScene::TwriteScene(const QString& videoPath, Replace replace)
    : path_(ChangeFileExt(videoPath, QStringLiteral(".scn"))), videoPath_(videoPath) {
  if (replace == Replace::WhenComplete) {
    try {
      pending_ = std::make_unique<PendingFile>(path_);
    } catch (const IoError& e) {
      error_ = e.Reason();
      return;
    }
    fd_ = ::open(QFile::encodeName(pending_->TempPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } else {
    const QByteArray name = QFile::encodeName(path_);
    // Removed first and then made anew, never truncated: a file that came
    // back in between is someone else's and is left alone.
    ::unlink(name.constData());
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  QByteArray head(scn::kFileHeader, sizeof scn::kFileHeader);
  scn::AppendCountedString(head, videoPath_);
  head.append(scn::kAfterPath, sizeof scn::kAfterPath);
  countOffset_ = head.size();
  end_ = countOffset_;
  WriteAt(0, head.constData(), head.size());
}

TwriteScene::~TwriteScene() {
  if (fd_ >= 0) ::close(fd_);
}

void TwriteScene::Close() {
  if (fd_ < 0) return;
  const bool written = ::close(fd_) == 0;
  fd_ = -1;
  closed_ = true;
  if (!pending_) return;
  if (!written) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  try {
    pending_->Commit();
  } catch (const IoError& e) {
    error_ = e.Reason();
  }
}

bool TwriteScene::AddScene(const TSceneClass& scene) {
  if (fd_ < 0 || count_ >= scn::kMaxScenes) return false;
  const bool caption = !scene.Title.isEmpty() || !scene.SubTitle.isEmpty();
  const bool picture = scene.ThumbOffset != 0;
  const char captionFlag = caption ? char(scn::kCaptionFlag) : '\0';
  const char pictureFlag = picture ? char(scn::kPictureFlag) : '\0';
  record_.clear();
  if (count_ == 0) {
    // The first record starts with the count, still 0 until the record is
    // complete; the first scene always starts the video.
    record_.append("\0\0", 2);
    record_.append(scn::kClipTag, sizeof scn::kClipTag);
    const char flags[4] = {char(0x50), captionFlag, pictureFlag, '\0'};
    record_.append(flags, sizeof flags);
    record_.append(scn::kSceneTag, sizeof scn::kSceneTag);
    record_.append('\0');
    scn::AppendU32(record_, 0);
    scn::AppendU32(record_, scene.EndFrame);
    record_.append(scn::kFirstRecordMark, sizeof scn::kFirstRecordMark);
    scn::AppendCountedString(record_, videoPath_);
    scn::AppendU32(record_, 0);
    scn::AppendU32(record_, 0);
    scn::AppendU32(record_, scene.EndFrame);
  } else {
    const std::uint32_t length = scene.EndFrame - scene.FirstFrame;
    const char start[8] = {char(0x03), char(0x80), char(0xF0), captionFlag, pictureFlag, '\0', char(0x05), char(0x80)};
    record_.append(start, sizeof start);
    record_.append("\xFF\xFE\xFF\0", 4);
    scn::AppendU32(record_, scene.FirstFrame);
    scn::AppendU32(record_, length);
    record_.append(scn::kNextRecordMark, sizeof scn::kNextRecordMark);
    scn::AppendU32(record_, scene.FirstFrame);
    scn::AppendU32(record_, length);
    scn::AppendU32(record_, scene.FirstFrame);
  }
  AppendFlagsAndTail(record_, scene, caption, picture);
  // The record goes in before the count that announces it, so a writer
  // stopped between the two leaves the file as it was after the last scene.
  if (!WriteAt(end_, record_.constData(), record_.size())) return false;
  const std::uint32_t count = count_ + 1;
  const char countBytes[2] = {char(count & 0xFF), char(count >> 8)};
  if (!WriteAt(countOffset_, countBytes, 2)) return false;
  end_ += record_.size();
  count_ = count;
  return true;
}

bool TwriteScene::WriteAt(std::int64_t offset, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, data, std::size_t(size), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("nothing could be written"));
      return false;
    }
    data += n;
    size -= n;
    offset += n;
  }
  return true;
}

void TwriteScene::Fail(const QString& what) {
  error_ = what;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tavrin

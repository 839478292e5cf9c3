#pragma once
// The document exports of scenes: the video's name as a title, then a grid
// of four scenes per row, each with "Scene n°" and its number, its picture
// and its detail lines; the program and the time of the export in the page
// footer. Writer's layout (TWriteOoWriter, ".odt") puts each scene in a
// small table of its own inside the grid's cell and numbers the pages;
// Word's (TWriteWord, ".doc") gives each grid row a second row for the
// details.
#include "office/OdfPackage.h"
#include "scenes/OfficeSceneExport.h"

#include <QSize>
#include <QStringList>
#include <vector>

namespace tavrin {

// The detail lines of a scene in a document: "start - end", "Duration = d",
// the datecode, the timecode, the title and the subtitle.
QStringList SceneDetailLines(const TSceneClass& scene);

class SceneDocWriter : public OfficeSceneWriter {
 public:
  void AddScene(const TSceneClass& scene) override;

 protected:
  enum class Layout { Writer, Word };
  SceneDocWriter(Layout layout, const QString& videoPath, const QString& destination);
  // Adds the document's parts to the package, which is then ready to be
  // saved; called once, by Close.
  OdfPackage& FinishedPackage();

  QString destination_;

 private:
  struct Item {
    int number;
    QStringList lines;
    QString picture;  // name in the package; empty without one
    QSize pictureSize;
  };
  QByteArray Content() const;
  QByteArray Styles() const;

  Layout layout_;
  QString videoPath_;
  OdfPackage package_;
  std::vector<Item> items_;
};

class TWriteOoWriter final : public SceneDocWriter {
 public:
  TWriteOoWriter(const QString& videoPath, const QString& destination)
      : SceneDocWriter(Layout::Writer, videoPath, destination) {}
  void Close() override;
};

class TWriteWord final : public SceneDocWriter {
 public:
  // Throws OfficeUnavailable without the converter.
  TWriteWord(const QString& videoPath, const QString& destination);
  void Close() override;
};

}  // namespace tavrin

#pragma once
// The spreadsheet exports of scenes: the header row in row 7 over columns B
// to I, one row per scene from row 8 with every other row shaded, the video
// path in the page header. Calc's layout (TWriteOoCalc, ".ods") adds notes
// in B2:B4 that do not print; Excel's (TWriteExcel, ".xls") adds the path
// in A4 and the time of the export under the table.
#include "scenes/OfficeSceneExport.h"
#include "office/Spreadsheet.h"

#include <QStringList>
#include <vector>

namespace tavrin {

// The texts of one scene row: number, start, end, duration, datecode,
// timecode, title, subtitle.
QStringList SceneRowTexts(const TSceneClass& scene);

Spreadsheet CalcSceneSheet(const QString& videoPath, const std::vector<QStringList>& rows);
Spreadsheet ExcelSceneSheet(const QString& videoPath, const std::vector<QStringList>& rows);

class SceneSheetWriter : public OfficeSceneWriter {
 public:
  void AddScene(const TSceneClass& scene) override;

 protected:
  SceneSheetWriter(const QString& videoPath, const QString& destination)
      : videoPath_(videoPath), destination_(destination) {}

  QString videoPath_;
  QString destination_;
  std::vector<QStringList> rows_;
};

class TWriteOoCalc final : public SceneSheetWriter {
 public:
  TWriteOoCalc(const QString& videoPath, const QString& destination) : SceneSheetWriter(videoPath, destination) {}
  void Close() override;
};

class TWriteExcel final : public SceneSheetWriter {
 public:
  // Throws OfficeUnavailable without the converter.
  TWriteExcel(const QString& videoPath, const QString& destination);
  void Close() override;
};

}  // namespace tavrin

#pragma once
// The texts and visibility of the file information panel for one record;
// the window's panel shows them as they are.
#include "files/DisplaySettings.h"

#include <QString>

namespace tavrin {
class TaviFichier;

struct FileInfoModel {
  QString Name = QStringLiteral("---");
  QString Datecode;
  QString DisplayShift;
  bool DisplayShiftVisible = false;
  bool ScnVisible = false;
  bool SrtVisible = false;
  QString Timecode;
  QString Codec;
  QString Image;
  QString Duration;
  QString Fps;
  QString Audio1;
  QString Audio2;
  QString Hint;  // three lines: file, size, modification time
};

// The panel for a record, dates shown with the display settings; the cleared
// panel (what a default value holds) for none.
FileInfoModel ShowFileInfo(const TaviFichier* record, const TDisplaySettings& display = {});

}  // namespace tavrin

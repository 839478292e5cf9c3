#pragma once
// What records and views show values with, as the user's actions set them.
// The actions hand them over when they apply; nothing here is global.
#include "scenes/SceneContext.h"

#include <QString>

namespace tavrin {

struct TDisplaySettings {
  // The pattern datecodes are shown with.
  QString DatecodeFormat = QString::fromLatin1(kDefaultDatecodeFormat);
  friend bool operator==(const TDisplaySettings&, const TDisplaySettings&) = default;
};

}  // namespace tavrin

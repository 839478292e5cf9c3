#pragma once
// The columns of the video-list exports: a number, the key that names the
// column in the settings, the column chooser and the header row, and the text
// written for one video.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrin {

struct FormatSettings;
class TaviFichier;

inline constexpr int kVideoListColumnCount = 17;

// The key of column `number` (1 to 17), e.g. 1 -> "ShortName"; empty for
// any other number.
QString VideoListColumnKey(int number);
// The number of the column named exactly `key`; none for an unknown key.
std::optional<int> VideoListColumnNumber(const QString& key);

// The text of column `number` for a video, dates and numbers as `settings`
// write them. Empty for a number outside 1 to 17.
QString VideoListColumnValue(int number, const TaviFichier& video, const FormatSettings& settings);

// The default choice of the settings: exported columns in their order, and
// the others.
QStringList DefaultSelectedColumns();
QStringList DefaultAvailableColumns();

}  // namespace tavrin

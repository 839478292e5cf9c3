#pragma once
// How wide a line of text is in Arial (or its metric twin Liberation Sans),
// for giving spreadsheet columns their optimal width without a font system.
#include <QStringView>

namespace tavrin {

// The width in points of one line at `pointSize`. Characters outside
// printable ASCII count as an average letter, or as a full em for the wide
// East Asian scripts.
double TextWidthPoints(QStringView line, double pointSize, bool bold);

}  // namespace tavrin

#pragma once
#include "base/Markup.h"

#include <QByteArray>

namespace tavrin {

// A complete RTF document showing the markup as ParseMarkup reads it: fonts,
// colours, bold/italic/underline/strike-out, sizes and line alignments. The
// output is 7-bit ASCII; other characters are written as \uN escapes.
QByteArray MarkupToRtf(QStringView markup, const MarkupDefaults& defaults);

}  // namespace tavrin

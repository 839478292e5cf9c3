#pragma once
// Where a raw DV, MOV or MKV file's readable frames end early (a frame cut
// short, garbage, a change of system): said on stderr, once per file, so
// that a count of whole frames is not taken for the whole file.
#include <QString>

namespace tavrin::commands {
struct DvSourceHead;
}

namespace tavrin::cli {

// The warnings of the file the head's splitter opened.
void PrintReaderWarnings(const QString& file, const commands::DvSourceHead& head);

}  // namespace tavrin::cli

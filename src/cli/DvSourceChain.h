#pragma once
// The head of every chain that reads a DV file's frames: file source, AVI
// splitter, and the splitter's DV stream into a given input.
#include <QString>

namespace tavrin::media {
class Filter;
class Graph;
class InputPin;
}  // namespace tavrin::media

namespace tavrin::cli {

// Connects the first output of `from` that `to` accepts; false when none does.
bool ConnectFirstOutput(media::Graph& graph, media::Filter& from, media::InputPin* to);

// Adds a file source and an AVI splitter for `file` to the graph and connects
// the first stream `dvInput` accepts (type 1's interleaved stream or type 2's
// DV video). An empty text when done, else the message to show.
QString ConnectDvSource(media::Graph& graph, const QString& file, media::InputPin* dvInput);

}  // namespace tavrin::cli

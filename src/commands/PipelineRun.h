#pragma once
// Running a built pipeline to its end, as conversions and views do: no
// clock, as fast as the stages go.
#include "media/Filter.h"

#include <QStringList>
#include <memory>

namespace tavrin::media {
class Graph;
}

namespace tavrin::commands {

// A graph that can insert the standard decoders and converters into a
// rendered connection: what every builder here is given.
std::unique_ptr<media::Graph> NewGraph();

// Runs `graph` until it completes, then stops it. Empty when every stage
// finished; else the first failure a stage reported (or what the run says
// when none did). A failed run removes `outputs`: a file it could not
// complete is not left behind looking like a good one.
media::StageFailure RunToEnd(media::Graph& graph, const QStringList& outputs = {});

}  // namespace tavrin::commands

#pragma once
// Subtitles made while a video streams: the date detector's two caption
// texts, each time they change, written as SubRip or WebVTT cues beside the
// video.
#include "commands/DvSource.h"

namespace tavrin {
class TWriteSubtitles;
}

namespace tavrin::filters {
class Tdv_sceneDetect;
struct TInlayFileFacts;
struct TInlaySettings;
}  // namespace tavrin::filters

namespace tavrin::commands {

// Source, splitter, the date detector ("scenedetect") on the DV stream of
// either layout, and a null renderer. A source cut short is refused: its
// subtitles would stop where the copy does.
DvSourceHead BuildSubtitleGraph(media::Graph& graph, const QString& file,
                                const std::shared_ptr<filters::Tdv_sceneDetect>& detector);

// Has `detector` show the inlay's two lines as `settings` make them (what
// to show, the templates, the date formats, when and for how long), with
// `displayShift` days added to the datecodes.
void ApplySubtitleCaptions(filters::Tdv_sceneDetect& detector, const filters::TInlaySettings& settings,
                           double displayShift, const filters::TInlayFileFacts* file);

// Has `detector` hand every change of its texts to `writer` and close it at
// the end of the stream. A file that cannot be completed (a full disk) is
// removed by the writer and recorded as the run's failure on `graph`, so
// that the command says so.
void WriteSubtitles(filters::Tdv_sceneDetect& detector, std::shared_ptr<TWriteSubtitles> writer,
                    const std::shared_ptr<media::Graph>& graph);

}  // namespace tavrin::commands

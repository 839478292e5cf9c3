#pragma once
// A DV file written again into a container libavformat makes: Matroska and
// QuickTime carry the DV frames byte for byte with their sound as PCM; the
// recording date goes along as chapters (one per date scene), a subtitle
// track and the container's dates.
#include "exports/DateScenes.h"
#include "media/Filter.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin::exports {

enum class ExportContainer { Mkv, Mov, Mp4 };

// ".mkv", ".mov", ".mp4".
QString ContainerSuffix(ExportContainer container);

// Where an export of `source` goes: beside it with `sameFolder`, else in
// `folder`, as NAME.mkv (NAME_2.mkv... for parts after the first); never
// the source itself, which gives NAME_export.mkv instead. Absolute.
QString ExportDestination(const QString& source, ExportContainer container, int part, bool sameFolder,
                          const QString& folder);

struct ExportRequest {
  QString source;
  QString destination;  // written under a temporary name beside it, renamed when complete
  ExportContainer container = ExportContainer::Mkv;
  QTimeZone zone;       // the zone the camera's clock was set to
  DateScenes scenes;    // FindDateScenes of the source: chapters and subtitle cues
  // The DV frames of the source to write (counted as the scenes count
  // them), end -1 for all: one run of one audio mode, or the whole file.
  std::int64_t firstFrame = 0;
  std::int64_t endFrame = -1;
  // The sound's mode (its pairs: a second stereo track for channels 3/4,
  // and the silence of frames without sound); none: no sound.
  std::optional<DvAudioMode> sound;
  // Resampled to this rate; 0 keeps the mode's.
  std::uint32_t outputRate = 0;
  // Set (from any thread or a signal handler) to stop between two frames:
  // the export then fails as stopped and leaves nothing.
  const std::atomic<bool>* stop = nullptr;
};

struct ExportOutcome {
  media::StageFailure failure;
  QStringList warnings;  // worth telling, not failures (a date in a DST change)
  bool stopped = false;  // the failure is the stop that was asked for
};

ExportOutcome ExportDv(const ExportRequest& request);

}  // namespace tavrin::exports

#pragma once
// Any video into DV type 2, and the commands that re-encode into DV or take
// the sound out: "Recompress into DV type 2" and "Extract audio".
#include "commands/DvSource.h"

namespace tavrin::media {
class AudioConverter;
class AviMux;
class FileWriter;
}  // namespace tavrin::media

namespace tavrin::commands {

class CommandCatalogue;
class TCdm;

// What the recompression makes, as the options hold it.
struct RecompressSettings {
  int standardDV = 0;   // 0 PAL (625/50, 25 frames a second), otherwise NTSC (525/60, 30000/1001)
  int ratioDV = 0;      // 1 marks the frames 16:9, otherwise 4:3
  int frequenceDV = 2;  // sound at 0 32000, 1 44100, otherwise 48000 Hz
  int threads = 0;      // the DV encoder's codec threads, 0 for libavcodec's choice
};

// The sample rate of a `frequenceDV` option value.
int DvAudioRate(int frequenceDV);

struct RecompressGraph {
  DvSourceHead head;
  std::shared_ptr<media::AviMux> avimux;            // "avimux"
  std::shared_ptr<media::FileWriter> destination;   // "destination"
  std::shared_ptr<media::AudioConverter> acm1;      // the first sound's rate, null without sound
  std::shared_ptr<media::AudioConverter> acm2;      // the second sound's, null unless it is written
  // Why the graph could not be built (then nothing has been written).
  media::StageFailure failure;
  explicit operator bool() const { return !failure; }
};

// Into the module's new pipeline: the first video stream FFmpeg decodes,
// fitted into the DV frame with its proportions kept and taken at the
// system's frame rate, through the DV encoder ("DVenc") and the header
// rewriter ("dv_DVHeader", marking the aspect) into the DV muxer; the first
// sound as 16-bit stereo through "acm1" at the chosen rate into the muxer
// (a second sound through "acm2" only at 32 kHz, the one rate at which DV
// carries two); the muxer's frames split again into the type 2 streams of
// `to`. A file without sound gives DV frames without sound and no audio
// stream. Fails, before anything is written, when no stream can be decoded
// into pictures.
RecompressGraph BuildRecompressGraph(TCdm& cdm, const QString& from, const QString& to,
                                     const RecompressSettings& settings);

// The pipelines of "Recompress into DV type 2" and "Extract audio", given to
// their rows of the catalogue.
void AddRecompressAndAudioHandlers(CommandCatalogue& c);

}  // namespace tavrin::commands

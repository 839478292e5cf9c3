#pragma once
// The pin orders the builders connect by: pin n of a stage as the input or
// output it is, and the free inputs the muxers add after each connection.
#include "media/Filter.h"
#include "media/Pin.h"

namespace tavrin::commands {

inline media::InputPin* In(media::Filter& f, int pin) { return static_cast<media::InputPin*>(f.GetPin(pin)); }
inline media::OutputPin* Out(media::Filter& f, int pin) { return static_cast<media::OutputPin*>(f.GetPin(pin)); }
// The AVI mux adds a free input after each connection, always as its last
// pin.
inline media::InputPin* FreeMuxInput(media::Filter& avimux) { return In(avimux, avimux.PinCount() - 1); }
// The DV muxer's last pin is its output, the one before it the next free
// input.
inline media::InputPin* FreeDvMuxerInput(media::Filter& dvmuxer) { return In(dvmuxer, dvmuxer.PinCount() - 2); }
inline media::OutputPin* DvMuxerOutput(media::Filter& dvmuxer) { return Out(dvmuxer, dvmuxer.PinCount() - 1); }

}  // namespace tavrin::commands

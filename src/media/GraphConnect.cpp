// Rendered connections of Graph: the converters a stream needs on its way to
// a stage that does not take it as it is.
#include "media/Graph.h"

namespace tavrin::media {
namespace {

// Decoder, colour converter, sound converter: at most this many in a row.
constexpr int kMaxInserted = 3;

// Returns the first input pin in pin order that is not yet connected; a null filter or a filter
// with no free input gives nullptr, since the loop condition checks the filter before reading any
// pin.
InputPin* FreeInput(Filter* f) {
  for (int i = 0; f && i < f->PinCount(); ++i)
    if (f->GetPin(i)->Direction() == PinDirection::Input && !f->GetPin(i)->IsConnected())
      return static_cast<InputPin*>(f->GetPin(i));
  return nullptr;
}

OutputPin* FreeOutput(Filter* f) {
  for (int i = 0; f && i < f->PinCount(); ++i)
    if (f->GetPin(i)->Direction() == PinDirection::Output && !f->GetPin(i)->IsConnected())
      return static_cast<OutputPin*>(f->GetPin(i));
  return nullptr;
}

}  // namespace

// Refuses null pins, pins whose owners are not in this graph, and any graph state other than
// Stopped, before trying a direct link or a converter chain from depth 0.
HRESULT Graph::Connect(OutputPin* out, InputPin* in) {
  if (!out || !in) return E_POINTER;
  if (!Contains(out->Owner()) || !Contains(in->Owner())) return VFW_E_NOT_IN_GRAPH;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  return RenderPin(out, in, 0);
}

// Tries a direct link first, then each entry of converters_ in order: it makes the converter, adds
// it to the graph, links out to its input and recurses from its output toward in. With
// kMaxInserted at 3, the longest chain tried is out, A, B, C, in; at depth 3 only the direct link
// is tried.
HRESULT Graph::RenderPin(OutputPin* out, InputPin* in, int depth) {
  const HRESULT direct = out->Connect(in);
  if (direct == S_OK) return S_OK;
  if (depth >= kMaxInserted) return VFW_E_CANNOT_CONNECT;
  for (const ConverterKind& c : converters_) {
    std::shared_ptr<Filter> step = c.make();
    AddFilter(step, QString::fromLatin1(c.name));
    if (out->Connect(step->Input()) == S_OK) {
      if (RenderPin(step->Output(), in, depth + 1) == S_OK) return S_OK;
      // Undoes the link to the converter's input so that out is free for the next converter.
      out->Disconnect();
    }
    // Reached both when the converter refused out and when no chain past it worked, so a failed
    // converter never stays in the graph.
    RemoveFilter(step.get());
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT Graph::RenderStream(const Guid* major, Filter* source, Filter* intermediate, Filter* sink) {
  if (!source || !sink) return E_POINTER;
  HRESULT result = VFW_E_CANNOT_RENDER;
  // Takes the free output pins in order and stops at the first that renders; with no free output,
  // the result stays VFW_E_CANNOT_RENDER.
  for (int i = 0; i < source->PinCount(); ++i) {
    Pin* pin = source->GetPin(i);
    if (pin->Direction() != PinDirection::Output || pin->IsConnected()) continue;
    result = RenderStream(major, static_cast<OutputPin*>(pin), intermediate, sink);
    if (result == S_OK) return S_OK;
  }
  return result;
}

HRESULT Graph::RenderStream(const Guid* major, OutputPin* source, Filter* intermediate, Filter* sink) {
  if (!source || !sink) return E_POINTER;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  if (source->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (major) {
    MediaType proposed;
    // Only the pin's first proposed type is checked; a pin that cannot propose one fails the
    // check.
    if (source->GetMediaType(0, &proposed) != S_OK || proposed.majorType != *major) return VFW_E_CANNOT_RENDER;
  }
  if (intermediate) {
    InputPin* in = FreeInput(intermediate);
    if (!in || Failed(Connect(source, in))) return VFW_E_CANNOT_RENDER;
    source = FreeOutput(intermediate);
    if (!source) return VFW_E_CANNOT_RENDER;
  }
  InputPin* in = FreeInput(sink);
  if (!in) return VFW_E_CANNOT_RENDER;
  // Any success code from Connect becomes S_OK, and every failure becomes VFW_E_CANNOT_RENDER.
  return Succeeded(Connect(source, in)) ? S_OK : VFW_E_CANNOT_RENDER;
}

}  // namespace tavrin::media

/*
 * Builds the front of a DV reading chain in a graph. AddAviSource loads the file into an
 * asynchronous source, adds it and an AVI splitter, and connects the two. AddDvSource then picks
 * the splitter's first output offering DV and records its layout. AddDvVideo turns that pin and
 * layout into the DV video pin, adding a DV splitter only for type 1. Failures travel in the
 * head's failure field, so callers test the head before using its pins.
 */
#include "commands/DvSource.h"

#include "media/Graph.h"
#include "stages/AsyncFileSource.h"
#include "stages/AviSplitter.h"
#include "stages/DvSplitter.h"

namespace tavrin::commands {

using namespace tavrin::media;

DvLayout DvLayoutOfStream(const MediaType& type) {
  // Only the dvsd subtype counts; its major type then picks the layout, so dvsd under any other
  // major type is still no DV.
  if (type.subtype != MEDIASUBTYPE_dvsd) return DvLayout::NotDv;
  if (type.majorType == MEDIATYPE_Interleaved) return DvLayout::Type1;
  if (type.majorType == MEDIATYPE_Video) return DvLayout::Type2;
  return DvLayout::NotDv;
}

OutputPin* FirstOutputOffering(const Filter& from, const std::function<bool(const MediaType&)>& wanted) {
  for (int k = 0; k < from.PinCount(); ++k) {
    Pin* pin = from.GetPin(k);
    MediaType type;
    // Only each pin's first offered type (index 0) is tested, and a pin whose type query does not
    // return S_OK is skipped.
    if (pin->Direction() == PinDirection::Output && pin->GetMediaType(0, &type) == S_OK && wanted(type))
      return static_cast<OutputPin*>(pin);
  }
  return nullptr;
}

bool ConnectFirstOutput(Graph& graph, Filter& from, InputPin* to) {
  for (int k = 0; k < from.PinCount(); ++k) {
    Pin* pin = from.GetPin(k);
    // Connected outputs are skipped, and a refused connection moves on to the next pin rather than
    // ending the search.
    if (pin->Direction() == PinDirection::Output && !pin->IsConnected() &&
        graph.ConnectDirect(static_cast<OutputPin*>(pin), to) == S_OK)
      return true;
  }
  return false;
}

DvSourceHead AddAviSource(Graph& graph, const QString& file) {
  DvSourceHead head;
  head.source = std::make_shared<AsyncFileSource>();
  head.splitter = std::make_shared<AviSplitter>();
  if (Failed(head.source->Load(file))) {
    head.failure = head.source->Failure();
    return head;
  }
  graph.AddFilter(head.source, QStringLiteral("source"));
  graph.AddFilter(head.splitter, QStringLiteral("avisplitter"));
  if (graph.ConnectDirect(head.source->Output(), head.splitter->Input()) != S_OK) {
    // A failure the splitter reports itself is kept in preference to the generic text.
    head.failure = head.splitter->Failure();
    if (!head.failure)
      head.failure = {QStringLiteral("%1: not an AVI file that can be read, nor raw DV, MOV or MKV").arg(file),
                      QStringLiteral("AVI splitter: connecting to the source")};
  }
  return head;
}

DvSourceHead AddDvSource(Graph& graph, const QString& file) {
  DvSourceHead head = AddAviSource(graph, file);
  if (!head) return head;
  // The predicate writes each tested pin's layout into the head, so after a match the layout is
  // that of the returned pin; when nothing matches, the last test leaves it NotDv.
  head.frames = FirstOutputOffering(*head.splitter, [&head](const MediaType& type) {
    head.layout = DvLayoutOfStream(type);
    return head.layout != DvLayout::NotDv;
  });
  if (!head.frames) head.failure = {QStringLiteral("%1: no DV stream").arg(file), QStringLiteral("AVI splitter")};
  return head;
}

OutputPin* AddDvVideo(Graph& graph, OutputPin* frames, DvLayout layout) {
  if (layout == DvLayout::Type2) return frames;
  if (layout != DvLayout::Type1) return nullptr;
  auto dvsplitter = std::make_shared<DvSplitter>();
  graph.AddFilter(dvsplitter, QStringLiteral("dvsplitter"));
  if (graph.ConnectDirect(frames, dvsplitter->Input()) != S_OK) return nullptr;
  // Its video output comes first of its outputs.
  return dvsplitter->Output(0);
}

}  // namespace tavrin::commands

/*
 * Pins connect an output to an input and carry samples between them, leaving every decision to the
 * owning Filter's pin hooks. OutputPin::Connect drives negotiation: Attempt checks the type on
 * this side, records the connection, asks the receiver's ReceiveConnection, then picks a sample
 * pool in DecideAllocator and lets the owner complete. Any failure after the receiver accepted is
 * rolled back through Disconnect. Both ends keep the peer pointer and type through SetConnection
 * and ClearConnection, and connecting or disconnecting needs both filters stopped. Once connected,
 * the output pin forwards samples, end of stream and flushes straight to its peer's InputPin
 * methods.
 */
#include "media/Pin.h"

#include "media/Filter.h"

namespace tavrin::media {

Pin::Pin(Filter* owner, PinDirection direction, QString name)
    : owner_(owner), direction_(direction), name_(std::move(name)) {}

Pin::~Pin() = default;

HRESULT Pin::ConnectionMediaType(MediaType* type) const {
  if (!type) return E_POINTER;
  if (!peer_) {
    *type = MediaType{};
    return VFW_E_NOT_CONNECTED;
  }
  *type = type_;
  return S_OK;
}

HRESULT Pin::Disconnect() {
  if (!peer_) return S_FALSE;
  if (owner_->State() != FilterState::Stopped || peer_->owner_->State() != FilterState::Stopped)
    return VFW_E_NOT_STOPPED;
  // Kept before clearing, because ClearConnection nulls peer_ and the other end must still be
  // reached.
  Pin* peer = peer_;
  ClearConnection();
  peer->ClearConnection();
  return S_OK;
}

HRESULT Pin::CheckMediaType(const MediaType& type) { return owner_->CheckPinType(*this, type); }

HRESULT Pin::GetMediaType(int position, MediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (!type) return E_POINTER;
  return owner_->GetPinType(*this, position, type);
}

void Pin::SetConnection(Pin* peer, const MediaType& type) {
  peer_ = peer;
  type_ = type;
}

void Pin::ClearConnection() {
  // Returning early on an unconnected pin means BreakPinConnect reaches the owner only for a
  // connection that existed.
  if (!peer_) return;
  peer_ = nullptr;
  type_ = MediaType{};
  owner_->BreakPinConnect(*this);
}

OutputPin::OutputPin(Filter* owner, QString name) : Pin(owner, PinDirection::Output, std::move(name)) {}

InputPin* OutputPin::Peer() const { return static_cast<InputPin*>(ConnectedTo()); }

HRESULT OutputPin::Connect(InputPin* receiver, const MediaType* type) {
  if (!receiver) return E_POINTER;
  if (IsConnected() || receiver->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (Owner()->State() != FilterState::Stopped || receiver->Owner()->State() != FilterState::Stopped)
    return VFW_E_NOT_STOPPED;
  // A complete type gets exactly one try and its own refusal code, with no fallback to proposed
  // types.
  if (type && !type->IsPartial()) return Attempt(receiver, *type);

  // A default MediaType stands in for "no type given" and is used as the pattern that candidates
  // must match.
  const MediaType any;
  const MediaType& wanted = type ? *type : any;
  HRESULT refusal = VFW_E_NO_ACCEPTABLE_TYPES;
  // This pin's proposals are tried first, then the receiver's; the first accepted candidate ends
  // the search.
  for (Pin* proposer : {static_cast<Pin*>(this), static_cast<Pin*>(receiver)}) {
    MediaType candidate;
    for (int i = 0; proposer->GetMediaType(i, &candidate) == S_OK; ++i) {
      if (!wanted.Matches(candidate)) continue;
      const HRESULT hr = Attempt(receiver, candidate);
      if (hr == S_OK) return S_OK;
      // Only failures replace the result: a non-S_OK success such as S_FALSE leaves the previous
      // code in place.
      if (Failed(hr)) refusal = hr;
    }
  }
  return refusal;
}

HRESULT OutputPin::Attempt(InputPin* receiver, const MediaType& type) {
  HRESULT hr = CheckMediaType(type);
  if (hr != S_OK) return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  // The connection is recorded before the receiver is asked, and ClearConnection undoes it if the
  // receiver refuses.
  SetConnection(receiver, type);
  hr = receiver->ReceiveConnection(this, type);
  if (hr != S_OK) {
    ClearConnection();
    return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  hr = DecideAllocator(receiver);
  if (Succeeded(hr)) hr = Owner()->CompletePinConnect(*this, *receiver);
  if (Failed(hr)) {
    // By now both ends are linked, so Disconnect clears both and calls BreakPinConnect on both
    // filters.
    Disconnect();
    return hr;
  }
  return S_OK;
}

HRESULT OutputPin::DecideAllocator(InputPin* receiver) {
  // A pool the owner passes through, such as an in-place filter's input pool, wins over the
  // receiver's offer.
  std::shared_ptr<SampleAllocator> allocator = Owner()->PinPassedAllocator(*this);
  if (!allocator) allocator = receiver->GetAllocator();
  if (!allocator) return VFW_E_NO_ALLOCATOR;
  // The pool is kept and announced downstream only after the owner sized it successfully.
  const HRESULT hr = Owner()->DecidePinBuffers(*this, *allocator, receiver->GetAllocatorRequirements());
  if (Failed(hr)) return hr;
  allocator_ = allocator;
  receiver->NotifyAllocator(allocator);
  return S_OK;
}

HRESULT OutputPin::GetDeliveryBuffer(SampleRef* sample) {
  if (!allocator_) return VFW_E_NO_ALLOCATOR;
  return allocator_->GetBuffer(sample);
}

HRESULT OutputPin::Deliver(MediaSample& sample) {
  InputPin* peer = Peer();
  return peer ? peer->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::DeliverEndOfStream() {
  InputPin* peer = Peer();
  return peer ? peer->EndOfStream() : VFW_E_NOT_CONNECTED;
}

void OutputPin::DeliverBeginFlush() {
  if (InputPin* peer = Peer()) peer->BeginFlush();
}

void OutputPin::DeliverEndFlush() {
  if (InputPin* peer = Peer()) peer->EndFlush();
}

HRESULT OutputPin::Active() {
  // A pin that delivers nothing (a file source's) has an empty pool.
  if (!IsConnected() || !allocator_ || allocator_->GetProperties().bufferSize <= 0) return S_OK;
  return allocator_->Commit();
}

void OutputPin::Inactive() {
  if (allocator_) allocator_->Decommit();
}

InputPin::InputPin(Filter* owner, QString name) : Pin(owner, PinDirection::Input, std::move(name)) {}

HRESULT InputPin::ReceiveConnection(OutputPin* from, const MediaType& type) {
  const HRESULT hr = CheckMediaType(type);
  if (hr != S_OK) return Failed(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  SetConnection(from, type);
  const HRESULT done = Owner()->CompletePinConnect(*this, *from);
  if (Failed(done)) {
    ClearConnection();
    return done;
  }
  return S_OK;
}

HRESULT InputPin::Receive(MediaSample& sample) {
  // Samples arriving between BeginFlush and EndFlush are dropped with S_FALSE before reaching the
  // owner.
  if (flushing_.load()) return S_FALSE;
  if (Owner()->State() == FilterState::Stopped) return VFW_E_WRONG_STATE;
  return Owner()->ReceiveSample(*this, sample);
}

HRESULT InputPin::EndOfStream() {
  if (flushing_.load()) return S_FALSE;
  return Owner()->PinEndOfStream(*this);
}

void InputPin::BeginFlush() {
  // Set before the owner's hook, so that Receive already refuses samples while the owner flushes.
  flushing_ = true;
  Owner()->PinBeginFlush(*this);
}

void InputPin::EndFlush() {
  Owner()->PinEndFlush(*this);
  // Cleared only after the owner has finished its end-of-flush work.
  flushing_ = false;
}

std::shared_ptr<SampleAllocator> InputPin::GetAllocator() {
  std::shared_ptr<SampleAllocator> offered = Owner()->PinAllocator(*this);
  // The owner's pool takes precedence; otherwise the pin's own pool, created with the pin, is
  // offered.
  return offered ? offered : own_;
}

void InputPin::NotifyAllocator(std::shared_ptr<SampleAllocator> allocator) { used_ = std::move(allocator); }

AllocatorProperties InputPin::GetAllocatorRequirements() { return Owner()->PinAllocatorRequirements(*this); }

ByteStream* InputPin::Stream() { return Owner()->PinByteStream(*this); }

}  // namespace tavrin::media

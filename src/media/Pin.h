#pragma once
// The two ends of a connection. An output pin connects to an input pin after
// both filters accept a media type; it then sizes a sample pool with the
// input side (the input pin offers its pool, the output's filter says how
// many buffers of which size it needs) and delivers samples, end of stream
// and flushes to its peer on the streaming thread.
//
// Pins hold no behaviour of their own: what a pin accepts, proposes and does
// with a sample is asked of its filter (Filter's pin hooks).
#include "media/HResult.h"
#include "media/MediaType.h"
#include "media/SampleAllocator.h"

#include <QString>
#include <atomic>
#include <memory>

namespace tavrin::media {

class Filter;
class InputPin;
class ByteStream;

enum class PinDirection : std::uint8_t { Input, Output };

class Pin {
 public:
  Pin(Filter* owner, PinDirection direction, QString name);
  virtual ~Pin();
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;

  Filter* Owner() const { return owner_; }
  PinDirection Direction() const { return direction_; }
  const QString& Name() const { return name_; }

  Pin* ConnectedTo() const { return peer_; }
  bool IsConnected() const { return peer_ != nullptr; }
  // VFW_E_NOT_CONNECTED without a connection (the type is then cleared).
  HRESULT ConnectionMediaType(MediaType* type) const;
  const MediaType& ConnectionType() const { return type_; }
  // Cuts the connection at both ends. S_FALSE when there was none,
  // VFW_E_NOT_STOPPED while either filter is streaming.
  HRESULT Disconnect();

  // What the owner accepts and proposes on this pin.
  HRESULT CheckMediaType(const MediaType& type);
  HRESULT GetMediaType(int position, MediaType* type);

 protected:
  friend class OutputPin;
  void SetConnection(Pin* peer, const MediaType& type);
  void ClearConnection();

 private:
  Filter* owner_;
  PinDirection direction_;
  QString name_;
  Pin* peer_ = nullptr;
  MediaType type_;
};

class OutputPin : public Pin {
 public:
  OutputPin(Filter* owner, QString name);

  // Direct connection: a complete type is tried as it is; a partial one (or
  // none) is matched against the types this pin proposes, then those the
  // receiver proposes. The receiver's refusal code comes back when no type
  // was accepted (VFW_E_NO_ACCEPTABLE_TYPES when nothing was even tried).
  HRESULT Connect(InputPin* receiver, const MediaType* type = nullptr);
  InputPin* Peer() const;

  SampleAllocator* Allocator() const { return allocator_.get(); }
  // A free buffer of the pool; fails once the pool is decommitted.
  HRESULT GetDeliveryBuffer(SampleRef* sample);
  // S_OK, S_FALSE (the receiver wants no more) or a failure. Without a
  // connection: VFW_E_NOT_CONNECTED.
  HRESULT Deliver(MediaSample& sample);
  HRESULT DeliverEndOfStream();
  void DeliverBeginFlush();
  void DeliverEndFlush();

  // Commit and decommit of the pool, on leaving and entering the stopped
  // state.
  HRESULT Active();
  void Inactive();

 private:
  HRESULT Attempt(InputPin* receiver, const MediaType& type);
  HRESULT DecideAllocator(InputPin* receiver);
  std::shared_ptr<SampleAllocator> allocator_;
};

class InputPin : public Pin {
 public:
  InputPin(Filter* owner, QString name);

  // Called by the upstream output pin. S_FALSE while flushing,
  // VFW_E_WRONG_STATE while the owner is stopped.
  HRESULT Receive(MediaSample& sample);
  HRESULT EndOfStream();
  void BeginFlush();
  void EndFlush();
  bool IsFlushing() const { return flushing_.load(); }

  // The pool offered to an upstream output pin, and the one it chose.
  std::shared_ptr<SampleAllocator> GetAllocator();
  void NotifyAllocator(std::shared_ptr<SampleAllocator> allocator);
  SampleAllocator* Allocator() const { return used_.get(); }
  const std::shared_ptr<SampleAllocator>& SharedAllocator() const { return used_; }
  AllocatorProperties GetAllocatorRequirements();
  // A seekable byte stream into what the owner writes, if it has one.
  ByteStream* Stream();

  // Receive a connection proposed by `from`: type check and the owner's
  // completion.
  HRESULT ReceiveConnection(OutputPin* from, const MediaType& type);

 private:
  std::shared_ptr<SampleAllocator> own_ = std::make_shared<SampleAllocator>();
  std::shared_ptr<SampleAllocator> used_;
  std::atomic<bool> flushing_{false};
};

}  // namespace tavrin::media

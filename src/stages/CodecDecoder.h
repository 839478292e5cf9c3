#pragma once
// One libavcodec decoder, of video or sound: packets in, pictures or sound
// frames out. Output may come later than its packets (codecs that reorder
// pictures, sound codecs with several frames in a packet). Slice threads are
// used, so DV and other intra codecs give each picture for its own packet.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tavrin::media {

class CodecDecoder {
 public:
  CodecDecoder();
  ~CodecDecoder();
  CodecDecoder(const CodecDecoder&) = delete;
  CodecDecoder& operator=(const CodecDecoder&) = delete;

  // Opens the decoder of a libavcodec codec id (AVCodecID), closing what was
  // open; `extradata` is the codec's own setup data. `threads` 0 lets
  // libavcodec choose. False when there is no such decoder or it refuses to
  // open.
  bool OpenVideo(int codecId, int width, int height, std::span<const std::uint8_t> extradata = {}, int threads = 1);
  bool OpenAudio(int codecId, int sampleRate, int channels, int blockAlign, std::int64_t bitRate,
                 std::span<const std::uint8_t> extradata = {});
  bool IsOpen() const { return context_ != nullptr; }
  void Close();

  // Hands over one packet (copied, with the padding libavcodec reads past
  // the end) and its time. False when the decoder rejects it.
  bool Send(std::span<const std::uint8_t> packet, std::int64_t time);
  // Asks for the pictures still held back, at the end of the stream.
  void SendEnd();
  // The next decoded picture or sound frame, or null when none is ready; it
  // stays valid until the next call.
  const AVFrame* Receive();
  // Forgets held packets and pictures (after a seek).
  void Flush();

  // Decodes a packet that gives its picture at once (DV): Send then Receive.
  const AVFrame* DecodeOne(std::span<const std::uint8_t> packet);

 private:
  bool Open(int codecId, std::span<const std::uint8_t> extradata, int threads,
            const std::function<void(AVCodecContext*)>& setup);
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tavrin::media

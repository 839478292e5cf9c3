#include "avi/AviWriter.h"

#include "avi/AviStructs.h"
#include "base/IoError.h"
#include "avi/AviWriterFile.h"
#include "avi/AviWriterLayout.h"

#include <algorithm>
#include <stdexcept>

namespace tavrin {
namespace {

using namespace avilayout;

constexpr int kMaxStreams = 100;  // two decimal digits in the chunk ids
constexpr std::size_t kMaxFormatBytes = 1 << 16;
constexpr std::size_t kMaxSampleBytes = std::size_t(1) << 30;
constexpr std::int64_t kMaxFormLimit = std::int64_t(2) << 30;
constexpr std::uint32_t kMaxSuperIndexEntries = 1 << 16;  // 1 MiB of header per stream
// A form also ends after this many samples, which bounds its index chunks
// (idx1: 16 MiB) and the memory they are built in, whatever the sample size.
constexpr std::size_t kMaxFormSamples = std::size_t(1) << 20;
// After a write error, samples are given up from the end until the indexes
// fit where they were, with this much to spare.
constexpr std::int64_t kRecoverySlack = 64 << 10;
constexpr int kRecoveryAttempts = 8;

std::array<char, 2> DefaultSuffix(const AviStreamSpec& stream) {
  if (stream.type == avi::kVids) {
    // BITMAPINFOHEADER.biCompression 0 is BI_RGB: an uncompressed picture.
    const bool rgb = stream.format.size() >= 20 && avi::Le32(stream.format.data() + 16) == 0;
    return rgb ? std::array<char, 2>{'d', 'b'} : std::array<char, 2>{'d', 'c'};
  }
  if (stream.type == avi::kAuds) return {'w', 'b'};
  return {'_', '_'};
}

}  // namespace

struct AviWriter::Impl {
  enum class State { Setup, Writing, Closed };

  Impl(const QString& path, const AviWriterOptions& o) : options(o), file(path, o.bufferSize) {}

  void Begin();
  void Append(int stream, std::span<const std::uint8_t> data, bool key);
  std::int64_t IndexBytesWith(int stream) const;
  void AddEntry(const SampleEntry& e);
  void PopEntry();
  void NextForm();
  void FinishForm();
  void RenderHeader();
  void WriteHeader();
  void Finish();
  void Recover();

  AviWriterOptions options;
  AviWriterFile file;
  State state = State::Setup;
  std::vector<StreamState> streams;
  std::vector<InfoEntry> info;
  int videoStream = -1;
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> indexChunks;  // reused form after form
  // The RIFF form being written.
  std::vector<SampleEntry> form;
  int formNumber = 0;
  bool formOpen = false;         // false once its indexes are on the disk
  std::int64_t formStart = 0;    // its "RIFF"
  std::int64_t moviFourCC = 0;   // the type field of its movi list
  std::int64_t indexBytes = 0;   // what its index chunks will take
  // The first form, once complete.
  std::uint64_t firstFormFrames = 0;
  std::int64_t firstMoviEnd = 0;
  std::int64_t firstFormEnd = 0;
};

void AviWriter::Impl::Begin() {
  const auto video = std::find_if(streams.begin(), streams.end(), [](const StreamState& s) { return s.isVideo; });
  videoStream = video != streams.end() ? int(video - streams.begin()) : (streams.empty() ? -1 : 0);
  const auto size = std::int64_t(HeaderSize(streams, info, options.superIndexEntries));
  firstMoviEnd = firstFormEnd = size;  // until the form is complete: empty
  RenderHeader();
  state = State::Writing;
  formOpen = true;
  moviFourCC = size - 4;
  indexBytes = 8;  // the idx1 chunk header
  file.Append(header.data(), header.size());
}

std::int64_t AviWriter::Impl::IndexBytesWith(int stream) const {
  const bool firstOfStream = streams[std::size_t(stream)].formSamples == 0;
  return indexBytes + (firstOfStream ? kStandardIndexHead : 0) + kStandardIndexEntry +
         (formNumber == 0 ? kIdx1Entry : 0);
}

void AviWriter::Impl::Append(int stream, std::span<const std::uint8_t> data, bool key) {
  const auto size = std::uint32_t(data.size());
  const std::int64_t chunk = 8 + std::int64_t(size) + (size & 1);
  if (!form.empty() && (file.Position() + chunk + IndexBytesWith(stream) - formStart > options.formLimit ||
                        form.size() >= kMaxFormSamples))
    NextForm();

  const SampleEntry entry{file.Position(), size, std::uint8_t(stream), key};
  std::uint8_t head[8];
  avi::PutLe32(head, streams[std::size_t(stream)].chunkId);
  avi::PutLe32(head + 4, size);
  file.Append(head, 8);
  file.Append(data.data(), data.size());
  if (size & 1) file.Append("", 1);
  AddEntry(entry);
}

void AviWriter::Impl::AddEntry(const SampleEntry& e) {
  indexBytes = IndexBytesWith(e.stream);
  StreamState& s = streams[e.stream];
  form.push_back(e);
  ++s.samples;
  ++s.formSamples;
  s.bytes += e.size;
  s.formBytes += e.size;
  s.maxSize = std::max(s.maxSize, e.size);
}

// Undoes the last AddEntry (the largest sample size stays: it only sizes
// readers' buffers).
void AviWriter::Impl::PopEntry() {
  const SampleEntry e = form.back();
  form.pop_back();
  StreamState& s = streams[e.stream];
  --s.samples;
  --s.formSamples;
  s.bytes -= e.size;
  s.formBytes -= e.size;
  indexBytes -= kStandardIndexEntry + (s.formSamples == 0 ? kStandardIndexHead : 0) +
                (formNumber == 0 ? kIdx1Entry : 0);
}

void AviWriter::Impl::NextForm() {
  if (std::uint32_t(formNumber) + 1 >= options.superIndexEntries)
    throw IoError(file.Path(), QStringLiteral("the file has reached the largest size its index can describe"));
  FinishForm();
  ++formNumber;
  formStart = file.Position();
  moviFourCC = formStart + 20;
  formOpen = true;
  indexBytes = 0;
  std::uint8_t head[24];
  avi::PutLe32(head, avi::kRiff);
  avi::PutLe32(head + 4, 0);
  avi::PutLe32(head + 8, avi::kAvix);
  avi::PutLe32(head + 12, avi::kList);
  avi::PutLe32(head + 16, 0);
  avi::PutLe32(head + 20, avi::kMovi);
  file.Append(head, sizeof head);
}

// Ends the movi list of the current form with the ix## chunks of its streams
// (and, in the first form, follows it with idx1), puts everything on the
// disk and only then records the form as complete, so that a failure on the
// way leaves the form open to be finished again.
void AviWriter::Impl::FinishForm() {
  const std::int64_t samplesEnd = file.Position();
  indexChunks.clear();
  for (std::size_t s = 0; s < streams.size(); ++s)
    if (streams[s].formSamples > 0) AppendStandardIndex(streams[s], int(s), form, moviFourCC, indexChunks);
  const std::int64_t moviEnd = samplesEnd + std::int64_t(indexChunks.size());
  if (formNumber == 0) AppendIdx1(streams, form, moviFourCC, indexChunks);
  file.Append(indexChunks.data(), indexChunks.size());
  file.Flush();
  const std::int64_t formEnd = file.Position();

  if (formNumber > 0) {
    std::uint8_t size[4];
    avi::PutLe32(size, std::uint32_t(formEnd - formStart - 8));
    file.WriteAt(formStart + 4, size, 4);
    avi::PutLe32(size, std::uint32_t(moviEnd - moviFourCC));
    file.WriteAt(moviFourCC - 4, size, 4);
  } else {
    firstFormFrames = videoStream >= 0 ? streams[std::size_t(videoStream)].samples : 0;
    firstMoviEnd = moviEnd;
    firstFormEnd = formEnd;
  }

  std::int64_t at = samplesEnd;
  for (StreamState& s : streams) {
    if (s.formSamples == 0) continue;
    const std::int64_t size = kStandardIndexHead + kStandardIndexEntry * std::int64_t(s.formSamples);
    s.superIndex.push_back({at, std::uint32_t(size), std::uint32_t(s.FormUnits())});
    at += size;
    s.formSamples = 0;
    s.formBytes = 0;
  }
  form.clear();
  indexBytes = 0;
  formOpen = false;
}

void AviWriter::Impl::RenderHeader() {
  HeaderFacts facts;
  facts.streams = streams;
  facts.info = info;
  facts.superIndexEntries = options.superIndexEntries;
  facts.videoStream = videoStream;
  facts.firstFormFrames = formNumber == 0 && videoStream >= 0 ? streams[std::size_t(videoStream)].samples
                                                               : firstFormFrames;
  facts.firstMoviEnd = firstMoviEnd;
  facts.firstFormEnd = firstFormEnd;
  avilayout::RenderHeader(facts, header);
}

void AviWriter::Impl::WriteHeader() {
  RenderHeader();
  file.WriteAt(0, header.data(), header.size());
}

void AviWriter::Impl::Finish() {
  if (state == State::Setup) Begin();
  FinishForm();
  WriteHeader();
  file.Close();
  state = State::Closed;
}

// After a write error: the samples that reached the disk whole are kept, the
// rest cut off, and the indexes and headers written for what is left. When
// the indexes do not fit either (a full disk), more samples are given up to
// make room for them. Errors on the way end the attempt quietly: the caller
// hears of the first one.
void AviWriter::Impl::Recover() {
  const bool begun = state == State::Writing;
  state = State::Closed;
  if (!begun) return;
  try {
    if (!formOpen) {
      // Every sample and index is in place; only the header is missing.
      WriteHeader();
      file.Close();
      return;
    }
    try {
      // A full disk refuses again; an error that was not the disk's (a full
      // super index) loses nothing.
      file.Flush();
    } catch (const IoError&) {
    }
    while (!form.empty() && form.back().End() > file.Flushed()) PopEntry();
    for (int attempt = 0;; ++attempt) {
      if (formNumber > 0 && form.empty()) {
        // Nothing of this AVIX form survived; the one before is complete.
        file.Truncate(formStart);
        WriteHeader();
        file.Close();
        return;
      }
      const std::int64_t dataEnd = form.empty() ? moviFourCC + 4 : form.back().End();
      file.Truncate(dataEnd);
      try {
        FinishForm();
        WriteHeader();
        file.Close();
        return;
      } catch (const IoError&) {
        if (form.empty() || attempt + 1 == kRecoveryAttempts) throw;
        const std::int64_t room = dataEnd - indexBytes - kRecoverySlack;
        while (!form.empty() && form.back().End() > room) PopEntry();
      }
    }
  } catch (const IoError&) {
  }
}

AviWriter::AviWriter(const QString& path, const AviWriterOptions& options) {
  if (options.formLimit <= 0 || options.formLimit > kMaxFormLimit)
    throw std::invalid_argument("AVI form limit out of range");
  if (options.superIndexEntries == 0 || options.superIndexEntries > kMaxSuperIndexEntries)
    throw std::invalid_argument("AVI super index size out of range");
  d_ = std::make_unique<Impl>(path, options);
}

AviWriter::~AviWriter() {
  if (d_->state == Impl::State::Closed) return;
  try {
    Close();
  } catch (const IoError&) {
    // A destructor has no one to tell; Close already left a usable file.
  }
}

int AviWriter::AddStream(AviStreamSpec stream) {
  if (d_->state != Impl::State::Setup) throw std::logic_error("AVI stream added after the first sample");
  if (d_->streams.size() >= std::size_t(kMaxStreams)) throw std::logic_error("too many AVI streams");
  if (stream.scale == 0 || stream.rate == 0) throw std::invalid_argument("AVI stream without a rate");
  if (stream.format.size() > kMaxFormatBytes) throw std::invalid_argument("AVI stream format too large");

  const int number = int(d_->streams.size());
  if (stream.chunkSuffix[0] == 0) stream.chunkSuffix = DefaultSuffix(stream);
  const char tens = char('0' + number / 10);
  const char units = char('0' + number % 10);
  StreamState s;
  s.chunkId = MakeFourCC(tens, units, stream.chunkSuffix[0], stream.chunkSuffix[1]);
  s.indexId = MakeFourCC('i', 'x', tens, units);
  s.isVideo = stream.type == avi::kVids || stream.type == avi::kIavs;
  s.superIndex.reserve(d_->options.superIndexEntries);
  s.stream = std::move(stream);
  d_->streams.push_back(std::move(s));
  return number;
}

bool AviWriter::SetInfo(QStringView name, const QString& text) {
  static constexpr QStringView kPrefix = u"INFO/";
  if (d_->state != Impl::State::Setup || name.size() != kPrefix.size() + 4 || !name.startsWith(kPrefix)) return false;
  char id[4];
  for (int i = 0; i < 4; ++i) {
    const char16_t c = name[kPrefix.size() + i].unicode();
    if (c < 0x20 || c > 0x7E) return false;
    id[i] = char(c);
  }
  const FourCC fourCC = MakeFourCC(id[0], id[1], id[2], id[3]);
  const auto same = std::find_if(d_->info.begin(), d_->info.end(), [&](const InfoEntry& e) { return e.id == fourCC; });
  if (same != d_->info.end())
    same->text = text.toUtf8();
  else
    d_->info.push_back({fourCC, text.toUtf8()});
  return true;
}

void AviWriter::WriteSample(int stream, std::span<const std::uint8_t> data, bool keyFrame) {
  if (d_->state == Impl::State::Closed) throw std::logic_error("AVI sample written after the file was closed");
  if (stream < 0 || std::size_t(stream) >= d_->streams.size()) throw std::invalid_argument("no such AVI stream");
  if (data.size() > kMaxSampleBytes) throw std::invalid_argument("AVI sample too large");
  try {
    if (d_->state == Impl::State::Setup) d_->Begin();
    d_->Append(stream, data, keyFrame);
  } catch (const IoError&) {
    d_->Recover();
    throw;
  }
}

void AviWriter::Close() {
  if (d_->state == Impl::State::Closed) return;
  try {
    d_->Finish();
  } catch (const IoError&) {
    d_->Recover();
    throw;
  }
}

bool AviWriter::IsOpen() const { return d_->state != Impl::State::Closed; }

std::int64_t AviWriter::SampleCount(int stream) const {
  if (stream < 0 || std::size_t(stream) >= d_->streams.size()) return 0;
  return std::int64_t(d_->streams[std::size_t(stream)].samples);
}

}  // namespace tavrin

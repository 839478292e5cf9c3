// Tag markup: parsing, hit-testing and RTF output on any text. Besides not
// crashing, the three must agree with each other.
#include "FuzzCheck.h"

#include "base/Markup.h"
#include "base/RtfWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Finds the first element whose half-open range [start, end) holds the position and requires the
// hit to carry its kind and target. A position in no element, such as -1 or the text size, must
// give a None hit with an empty target. An element with start == end holds no position, so it is
// never matched.
bool SameHit(const tavrin::ElementHit& hit, const tavrin::MarkupDocument& doc, qsizetype position) {
  for (const tavrin::MarkupElement& e : doc.elements) {
    if (e.start <= position && position < e.end)
      return hit.kind == e.kind && hit.target == e.target;
  }
  return hit.kind == tavrin::ElementKind::None && hit.target.isEmpty();
}

void CheckDocument(const QString& markup, const tavrin::MarkupDocument& doc) {
  // The parsed text must equal the plain-text conversion of the same markup, so the two paths
  // agree.
  Check(doc.text == tavrin::MarkupToPlainText(markup));
  const qsizetype size = doc.text.size();

  // Runs must tile the text with no gap or overlap, each non-empty. For example, on a text of size
  // 5, the runs (0, 3) and (3, 2) pass because next ends at 5.
  qsizetype next = 0;
  for (qsizetype i = 0; i < doc.runs.size(); ++i) {
    const tavrin::AttributeRun& run = doc.runs[i];
    Check(run.start == next && run.length > 0);
    Check(i == 0 || !(doc.runs[i - 1].attributes == run.attributes));
    next += run.length;
  }
  Check(next == size);

  // Even an empty text has one paragraph, starting at 0. Each later paragraph starts strictly
  // after the previous one ends, which leaves at least one unit between them, and the last
  // paragraph ends at the text's end.
  Check(!doc.paragraphs.isEmpty() && doc.paragraphs.front().start == 0);
  for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
    const tavrin::MarkupParagraph& p = doc.paragraphs[i];
    Check(p.length >= 0 && p.start + p.length <= size);
    if (i > 0) Check(p.start > doc.paragraphs[i - 1].start + doc.paragraphs[i - 1].length);
  }
  Check(doc.paragraphs.back().start + doc.paragraphs.back().length == size);

  // Elements come in order and never overlap, but an element may be empty.
  qsizetype previousEnd = 0;
  for (const tavrin::MarkupElement& e : doc.elements) {
    Check(e.kind != tavrin::ElementKind::None);
    Check(previousEnd <= e.start && e.start <= e.end && e.end <= size);
    previousEnd = e.end;
  }
}

// Each hit test walks the markup, so only a sample of positions is tried.
void CheckHits(const QString& markup, const tavrin::MarkupDocument& doc) {
  const qsizetype size = doc.text.size();
  // The sample includes -1 and size, both outside the text. On an empty text, size / 3 and size /
  // 2 are 0 and size - 1 is -1.
  for (const qsizetype position :
       {qsizetype(-1), qsizetype(0), size / 3, size / 2, size - 1, size}) {
    Check(SameHit(tavrin::HitTestElement(markup, position), doc, position));
  }
  // Only the first 16 elements are probed, just inside and just outside each boundary.
  const qsizetype sampled = std::min<qsizetype>(doc.elements.size(), 16);
  for (qsizetype i = 0; i < sampled; ++i) {
    const tavrin::MarkupElement& e = doc.elements[i];
    for (const qsizetype position : {e.start - 1, e.start, e.end - 1, e.end}) {
      Check(SameHit(tavrin::HitTestElement(markup, position), doc, position));
    }
  }
}

// RTF output must be 7-bit ASCII with balanced braces.
void CheckRtf(const QByteArray& rtf) {
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    Check(static_cast<unsigned char>(c) < 0x80);
    if (c == '\\') {
      ++i;  // an escaped brace or backslash is text
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      Check(--depth >= 0);
      // The outermost group may close only at the last or second-to-last byte, so at most one byte
      // follows it.
      Check(depth > 0 || i + 2 >= rtf.size());
    }
  }
  Check(depth == 0 && rtf.startsWith("{\\rtf1"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reading: UTF-8, or raw UTF-16 units (lone
  // surrogates included).
  QString markup;
  // With bit 0 set, the (size - 1) / 2 payload units are copied in native byte order, and an odd
  // trailing byte is dropped. For example, size 6 leaves 5 payload bytes, which give 2 units and 4
  // copied bytes.
  if (data[0] & 1) {
    markup.resize(qsizetype((size - 1) / 2));
    std::memcpy(markup.data(), data + 1, size_t(markup.size()) * 2);
  } else {
    markup = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  }
  tavrin::MarkupDefaults defaults;
  // Bit 1 picks the alignment, and bit 2 picks a font size of 0.
  defaults.alignment =
      (data[0] & 2) ? tavrin::ParagraphAlignment::Center : tavrin::ParagraphAlignment::Left;
  defaults.fontSize = (data[0] & 4) ? 0 : 10;

  // Parsing and RTF output get the same defaults, so the checks compare like with like.
  const tavrin::MarkupDocument doc = tavrin::ParseMarkup(markup, defaults);
  CheckDocument(markup, doc);
  CheckHits(markup, doc);
  CheckRtf(tavrin::MarkupToRtf(markup, defaults));
  return 0;
}

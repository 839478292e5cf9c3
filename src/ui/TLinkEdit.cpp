/*
 * Shows text written in the program's markup in a QTextEdit and maps mouse positions back to the
 * markup's plain text, so hovered and clicked elements can be hit-tested. SetRichText parses the
 * markup with defaults taken from the widget's font, palette, alignment and link colours. It then
 * rebuilds the document paragraph by paragraph from the attribute runs and records where each
 * paragraph starts. PlainPositionAt turns a viewport point into a plain-text position through the
 * block number and those starts. The mouse handlers pass that position, with the stored markup, to
 * HitTestElement. Link colours are read only while parsing, so a colour set later takes effect at
 * the next SetRichText.
 */
#include "ui/TLinkEdit.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

#include "base/Markup.h"

using tavrin::AttributeRun;
using tavrin::ElementKind;
using tavrin::MarkupDefaults;
using tavrin::ParagraphAlignment;
using tavrin::RgbColor;

namespace {

// QColor components lie in 0 to 255, so each fits a byte.
RgbColor ToRgb(const QColor& color) {
  return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
          static_cast<std::uint8_t>(color.blue())};
}

// Left, and any value not listed, gives AlignLeft.
Qt::Alignment ToQt(ParagraphAlignment alignment) {
  switch (alignment) {
    case ParagraphAlignment::Right: return Qt::AlignRight;
    case ParagraphAlignment::Center: return Qt::AlignHCenter;
    case ParagraphAlignment::Left: break;
  }
  return Qt::AlignLeft;
}

// Right is tested before centre; justified or left alignment gives Left.
ParagraphAlignment FromQt(Qt::Alignment alignment) {
  if (alignment & Qt::AlignRight) return ParagraphAlignment::Right;
  if (alignment & Qt::AlignHCenter) return ParagraphAlignment::Center;
  return ParagraphAlignment::Left;
}

// An empty font name in the markup falls back to the widget's family.
QTextCharFormat FormatOf(const tavrin::CharAttributes& attributes, const MarkupDefaults& defaults) {
  QTextCharFormat format;
  format.setFontWeight(attributes.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(attributes.italic);
  format.setFontUnderline(attributes.underline);
  format.setFontStrikeOut(attributes.strikeOut);
  format.setForeground(QColor(attributes.color.red, attributes.color.green, attributes.color.blue));
  format.setFontPointSize(tavrin::ShownPointSize(attributes.size, defaults.fontSize));
  // The markup keeps font names upper-cased; fontconfig matches families
  // without regard to case.
  format.setFontFamilies({attributes.fontName.isEmpty() ? defaults.fontName : attributes.fontName});
  return format;
}

}  // namespace

TLinkEdit::TLinkEdit(QWidget* parent) : QTextEdit(parent) {
  // Tracking must also be on for the viewport so that mouseMoveEvent arrives with no button
  // pressed; hover cursors and hints rely on this.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
}

void TLinkEdit::SetRichText(const QString& markup) {
  richText_ = markup;
  const bool wasEnabled = isEnabled();
  setEnabled(false);

  MarkupDefaults defaults;
  defaults.fontName = font().family();
  // pointSize() is -1 for a font sized in pixels; 10 points is used then.
  defaults.fontSize = font().pointSize() > 0 ? font().pointSize() : 10;
  // The control is disabled just above: its current colours are the greyed
  // ones, not those of the text it shows.
  defaults.fontColor = ToRgb(palette().color(wasEnabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  defaults.alignment = FromQt(alignment());
  defaults.urlColor = ToRgb(urlColor_);
  defaults.mailColor = ToRgb(mailColor_);
  defaults.linkColor = ToRgb(linkColor_);
  const tavrin::MarkupDocument parsed = tavrin::ParseMarkup(markup, defaults);

  clear();
  // The starts are rebuilt together with the blocks, so entry N always belongs to block N.
  lineStarts_.clear();
  QTextCursor cursor(document());
  // All insertions form one undo step.
  cursor.beginEditBlock();
  // The run index carries over across paragraphs, because a run can cross a line break. Runs
  // ending at or before the current position are skipped.
  qsizetype run = 0;
  for (qsizetype line = 0; line < parsed.paragraphs.size(); ++line) {
    const tavrin::MarkupParagraph& paragraph = parsed.paragraphs[line];
    // The markup's line-break characters are never inserted; a new block stands for them, which is
    // why lineStarts_ is needed for mapping.
    if (line > 0) cursor.insertBlock();
    lineStarts_.append(paragraph.start);
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(ToQt(paragraph.alignment));
    cursor.setBlockFormat(block);
    const qsizetype end = paragraph.start + paragraph.length;
    qsizetype at = paragraph.start;
    // Each piece is where the current run overlaps the paragraph. With paragraph 0 to 10 and a run
    // from 4 to 20, the piece 4 to 10 is inserted and the same run continues in the next
    // paragraph.
    while (at < end && run < parsed.runs.size()) {
      const AttributeRun& current = parsed.runs[run];
      const qsizetype runEnd = current.start + current.length;
      if (runEnd <= at) {
        ++run;
        continue;
      }
      const qsizetype pieceEnd = std::min(runEnd, end);
      cursor.insertText(parsed.text.mid(at, pieceEnd - at), FormatOf(current.attributes, defaults));
      at = pieceEnd;
    }
  }
  cursor.endEditBlock();
  setEnabled(wasEnabled);
}

qsizetype TLinkEdit::PlainPositionAt(const QPoint& viewportPoint) const {
  const QTextCursor cursor = cursorForPosition(viewportPoint);
  // cursorForPosition gives the gap nearest the point; the character under
  // the point is the one after the gap only when the point is right of its
  // middle, so look at the glyph rectangle.
  int position = cursor.position();
  const QTextBlock block = cursor.block();
  // The first character of a block has no character before it to compare against.
  if (position > block.position()) {
    QTextCursor before(document());
    before.setPosition(position - 1);
    if (cursorRect(before).center().x() <= viewportPoint.x() && cursorRect(cursor).x() > viewportPoint.x())
      position -= 1;
  }
  const int line = block.blockNumber();
  // Returns -1 for a block with no recorded start.
  if (line < 0 || line >= lineStarts_.size()) return -1;
  // With starts {0, 12}, a gap 3 characters into the second block gives 12 + 3 = 15.
  return lineStarts_[line] + (position - block.position());
}

const TLinkEdit::HintHandler& TLinkEdit::HintOf(int kind) const {
  switch (static_cast<ElementKind>(kind)) {
    case ElementKind::Url: return urlHint_;
    case ElementKind::Mail: return mailHint_;
    // The custom-link hint also serves any other kind.
    default: return linkHint_;
  }
}

void TLinkEdit::mouseMoveEvent(QMouseEvent* event) {
  // The base handler runs first, so selecting text still works.
  QTextEdit::mouseMoveEvent(event);
  const tavrin::ElementHit hit =
      tavrin::HitTestElement(richText_, PlainPositionAt(event->position().toPoint()));
  if (hit.target.isEmpty()) {
    // Away from any element, the arrow is used when the internal cursor is on, the I-beam
    // otherwise, and the hint is cleared.
    viewport()->setCursor(useInternalCursor_ ? Qt::ArrowCursor : Qt::IBeamCursor);
    setToolTip({});
    return;
  }
  if (useInternalCursor_) viewport()->setCursor(Qt::PointingHandCursor);
  // With a hint handler set for the kind, the pointing hand is shown even when the internal cursor
  // is off.
  if (const HintHandler& hint = HintOf(static_cast<int>(hit.kind))) {
    viewport()->setCursor(Qt::PointingHandCursor);
    const QString text = hint(hit.target);
    setToolTip(text);
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
  }
}

void TLinkEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  const tavrin::ElementHit hit =
      tavrin::HitTestElement(richText_, PlainPositionAt(event->position().toPoint()));
  // A release over no element emits nothing.
  switch (hit.kind) {
    case ElementKind::Url: emit UrlClick(hit.target); break;
    case ElementKind::Mail: emit MailClick(hit.target); break;
    case ElementKind::Link: emit CustomLinkClick(hit.target); break;
    case ElementKind::None: break;
  }
}

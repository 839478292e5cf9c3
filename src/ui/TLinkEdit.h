#pragma once
#include <QColor>
#include <QTextEdit>
#include <functional>

// A text control whose content is given in the program's tag markup
// (base/Markup.h): formatted runs, aligned lines and three kinds of
// clickable elements (web address, mail address, custom link). Used
// wherever the program shows formatted text: the report, the help and about
// pages, notices.
class TLinkEdit : public QTextEdit {
  Q_OBJECT
 public:
  // Returns the hint shown over an element of that kind.
  using HintHandler = std::function<QString(const QString& target)>;

  explicit TLinkEdit(QWidget* parent = nullptr);

  QString RichText() const { return richText_; }
  void SetRichText(const QString& markup);

  QColor UrlColor() const { return urlColor_; }
  QColor MailColor() const { return mailColor_; }
  QColor LinkColor() const { return linkColor_; }
  void SetUrlColor(const QColor& color) { urlColor_ = color; }
  void SetMailColor(const QColor& color) { mailColor_ = color; }
  void SetLinkColor(const QColor& color) { linkColor_ = color; }

  bool UseInternalCursor() const { return useInternalCursor_; }
  void SetUseInternalCursor(bool on) { useInternalCursor_ = on; }

  void SetUrlHint(HintHandler handler) { urlHint_ = std::move(handler); }
  void SetMailHint(HintHandler handler) { mailHint_ = std::move(handler); }
  void SetCustomLinkHint(HintHandler handler) { linkHint_ = std::move(handler); }

  // The position in the markup's plain text (a line break counts two, as
  // the markup counts it) of the character at a point of the viewport.
  qsizetype PlainPositionAt(const QPoint& viewportPoint) const;

 signals:
  void UrlClick(const QString& target);
  void MailClick(const QString& target);
  void CustomLinkClick(const QString& target);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const HintHandler& HintOf(int kind) const;

  QString richText_;
  // Where each shown line starts in the markup's plain text, whose line
  // breaks take one or two characters where the document's take one.
  QList<qsizetype> lineStarts_;
  QColor urlColor_{0, 0, 128};
  QColor mailColor_{0, 0, 128};
  QColor linkColor_{0, 0, 128};
  bool useInternalCursor_ = false;
  HintHandler urlHint_;
  HintHandler mailHint_;
  HintHandler linkHint_;
};

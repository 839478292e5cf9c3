#include "ui/PlainText.h"

#include <QLabel>

namespace tavrin::ui {

QString PlainToolTip(const QString& plain) {
  if (plain.isEmpty()) return {};
  QString escaped = plain.toHtmlEscaped();
  escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  escaped.replace(u'\n', QStringLiteral("<br>"));
  // Rich text on purpose: then nothing of the file's text is guessed at.
  return QStringLiteral("<p style='white-space:pre'>") + escaped + QStringLiteral("</p>");
}

QLabel* NewPlainLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace tavrin::ui

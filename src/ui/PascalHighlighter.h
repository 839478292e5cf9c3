#pragma once
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Highlights the Pascal-like script language: reserved words, comments
// ("//" to the end of the line, "{ }" and "(* *)" over lines), strings in
// single quotes and numbers. The background is the editor's own, so that
// the editor's colour says whether a macro is being recorded.
class PascalHighlighter : public QSyntaxHighlighter {
 public:
  explicit PascalHighlighter(QTextDocument* document);

  static bool IsReservedWord(QStringView word);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat keyword_;
  QTextCharFormat comment_;
  QTextCharFormat string_;
  QTextCharFormat number_;
};

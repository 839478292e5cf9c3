#pragma once
// Texts taken from files (names, FourCCs, tags) reach widgets that guess
// whether a text is rich: a file named "<b>clip.avi" must show as it is
// named. These helpers keep such texts plain.
#include <QString>

class QLabel;
class QWidget;

namespace tavrin::ui {

// A tool tip that shows `plain` literally, line breaks ("\r\n" or "\n")
// kept.
QString PlainToolTip(const QString& plain);
// A label that never interprets its text as markup.
QLabel* NewPlainLabel(QWidget* parent, const QString& text = {});

}  // namespace tavrin::ui

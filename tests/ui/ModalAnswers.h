#pragma once
// Driving modal windows from a test: a widget application for the whole
// test program, and answers given to the next modal dialog or message box
// once its event loop runs.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin::test {

inline void EnsureWidgetApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Runs `act` on the next modal widget as soon as one is shown (checked on
// each pass of the event loop, so it also reaches a dialog that a later
// call of the test opens). Each one set must be used by the test.
inline void OnNextModal(std::function<void(QWidget&)> act) {
  auto shared = std::make_shared<std::function<void(QWidget&)>>(std::move(act));
  QTimer::singleShot(0, [shared] {
    if (QWidget* modal = QApplication::activeModalWidget()) (*shared)(*modal);
    else OnNextModal(std::move(*shared));
  });
}

// Answers the next message box with `button`, keeping its text in `text`.
inline void AnswerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr) {
  OnNextModal([button, text](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box) return;
    if (text) *text = box->text();
    box->button(button)->click();
  });
}

}  // namespace tavrin::test

#pragma once
// A measuring aid for the benchmarks, on only when the environment variable
// TAVRIN_EVENT_LOOP_REPORT names a file: how long the open jobs took and
// the longest time the window's event loop did not run (what a user feels
// as a frozen window). Written to that file when the window goes.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

namespace tavrin::ui {

class EventLoopProbe : public QObject {
 public:
  // None unless the environment asks for one.
  static EventLoopProbe* FromEnvironment(QObject* parent);
  ~EventLoopProbe() override;

  void OpenStarted();
  void OpenEnded(int listed);

 private:
  EventLoopProbe(const QString& report, QObject* parent);
  void Tick();

  QString report_;
  QTimer* timer_;
  QElapsedTimer sinceTick_;
  QElapsedTimer open_;
  qint64 longestGapMs_ = 0;
  qint64 openMs_ = 0;
  int listed_ = 0;
};

}  // namespace tavrin::ui

/*
 * Measures the open job's duration and the longest stall of the event loop, but only when an
 * environment variable names a report file. A 5 ms timer restarts a clock at each tick and keeps
 * the longest gap. OpenStarted and OpenEnded bracket the open job, and the destructor writes the
 * three figures to the file.
 */
#include "ui/EventLoopProbe.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace tavrin::ui {

EventLoopProbe* EventLoopProbe::FromEnvironment(QObject* parent) {
  const QString report = qEnvironmentVariable("TAVRIN_EVENT_LOOP_REPORT");
  return report.isEmpty() ? nullptr : new EventLoopProbe(report, parent);
}

EventLoopProbe::EventLoopProbe(const QString& report, QObject* parent)
    : QObject(parent), report_(report), timer_(new QTimer(this)) {
  timer_->setInterval(5);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_->start();
  sinceTick_.start();
}

EventLoopProbe::~EventLoopProbe() {
  QFile file(report_);
  // If the file cannot be opened, nothing is written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(QStringLiteral("open_ms %1\nlisted %2\nlongest_gap_ms %3\n")
                 .arg(openMs_)
                 .arg(listed_)
                 .arg(longestGapMs_)
                 .toUtf8());
}

void EventLoopProbe::OpenStarted() {
  // Only the first call starts the clock, so later calls still measure from the first start.
  if (!open_.isValid()) open_.start();
}

void EventLoopProbe::OpenEnded(int listed) {
  if (open_.isValid()) openMs_ = open_.elapsed();
  listed_ = listed;
}

void EventLoopProbe::Tick() {
  longestGapMs_ = std::max(longestGapMs_, sinceTick_.restart());
}

}  // namespace tavrin::ui

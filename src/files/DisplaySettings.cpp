/*
 * Keeps one datecode display pattern behind a mutex, so that any thread can read or replace it
 * without a torn copy.
 */
#include "files/DisplaySettings.h"

#include <mutex>

namespace tavrin {
namespace {

std::mutex gMutex;
QString gDatecodeFormat = QStringLiteral(" ddddd tt");

}  // namespace

QString DatecodeDisplayFormat() {
  std::lock_guard lock(gMutex);
  return gDatecodeFormat;
}

void SetDatecodeDisplayFormat(const QString& pattern) {
  std::lock_guard lock(gMutex);
  gDatecodeFormat = pattern;
}

}  // namespace tavrin

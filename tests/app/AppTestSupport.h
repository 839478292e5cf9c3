#pragma once
// What the tests of the application framework share: a GUI application
// (fonts need one), a recorder that collects macro lines, and a folder of
// their own for settings files.
#include "app/MacroRecorder.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavrin::test {

// Created on first use and kept for the whole test program.
inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

// Collects the macro lines recorded while it lives.
class RecordedLines {
 public:
  RecordedLines() {
    MacroRecorder::ClearNested();
    MacroRecorder::Start([this](const QString& line) { lines.append(line); });
  }
  ~RecordedLines() { MacroRecorder::Stop(); }
  QStringList lines;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    ASSERT_TRUE(dir.isValid());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

}  // namespace tavrin::test

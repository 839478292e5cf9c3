#pragma once
// A real main window, offscreen, whose preferences live in a folder of its
// own and whose message boxes are recorded and answered by the test.
#include "app/TKtAction.h"
#include "files/AbstractFichierListBox.h"
#include "files/AviFichier.h"
#include "ui/TUIForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tavrin::ui::test {

struct Box {
  QString text;
  commands::TErrorType kind;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The window writes and removes the user's desktop entry: here, in the
    // test's own folder.
    savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QDir(dir.path()).mkpath(QStringLiteral("videos"));
  }
  void TearDown() override {
    window.reset();
    if (savedDataHome.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", savedDataHome);
  }

  TBriskoPreferences::Locations Locations() const {
    return {dir.path() + QStringLiteral("/bin/tavrin"), dir.path() + QStringLiteral("/config")};
  }
  QString Videos() const { return dir.path() + QStringLiteral("/videos"); }

  // A window as the program makes it, shown and given `arguments`.
  TUIForm& Make(const QStringList& arguments = {}) {
    window = std::make_unique<TUIForm>(Locations());
    window->SetCommandLine(arguments);
    // The program asks where to keep the settings at the first close; a
    // test window keeps none unless the test chooses.
    window->ChoosePrefsMode = nullptr;
    window->ErrorOverride = [this](const QString& text, commands::TErrorType kind) { boxes.push_back({text, kind}); };
    window->AskOverride = [this](const QString& question, bool) {
      questions << question;
      return answer;
    };
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Settle();
    return *window;
  }

  // Lets queued work run: posted messages, the first activation, the ends
  // of open jobs.
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (window) window->List().WaitOpened();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  void Open(const QStringList& files) {
    window->DropFiles(files);
    Settle();
  }

  QAction* A(const char* name) const { return window->Action(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  QByteArray savedDataHome;
  std::unique_ptr<TUIForm> window;
  std::vector<Box> boxes;
  QStringList questions;
  commands::Answer answer = commands::Answer::Yes;
};

}  // namespace tavrin::ui::test

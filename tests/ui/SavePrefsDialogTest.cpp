/*
 * Checks the dialog that asks where to keep the preferences on the first close, and the close path
 * of TBriskoPreferences that uses it. FirstRun builds preferences for a program placed in a
 * temporary bin folder with its own config path, and Close hands SaveOnClose a chooser that shows
 * the dialog with the caption it is given. Clicks and key presses reach the modal dialog through
 * WhenShown, which queues them to run once the dialog's loop is up.
 */
#include "app/TBriskoPreferences.h"
#include "base/Markup.h"
#include "support/TestSupport.h"
#include "ui/SavePrefsDialog.h"
#include "ui/TLinkEdit.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tavrin::PrefsMode;
using tavrin::TBriskoPreferences;

// Acts on the dialog once it is shown modally.
template <class Act>
void WhenShown(Act act) {
  // Queued, the call runs inside the dialog's modal loop; ASSERT_NE there only returns from the
  // lambda, so a missing dialog fails the test without acting on it.
  QMetaObject::invokeMethod(
      qApp,
      [act] {
        auto* dialog = qobject_cast<TSavePrefsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
      },
      Qt::QueuedConnection);
}

struct FirstRun : ::testing::Test {
  FirstRun() {
    // The bin folder must exist before the preferences point at a program inside it, since the
    // portable ini file is written beside that program.
    QDir().mkpath(dir.filePath("bin"));
    prefs = std::make_unique<TBriskoPreferences>(
        TBriskoPreferences::Locations{dir.filePath("bin/tavrin"), dir.filePath("config")});
    prefs->SetTitre("Tavrin");
    prefs->SetVersion("Tavrin 8.3.7 en by  Brisko");
    // Load on a fresh folder with nothing saved leaves Mode at None, as the tests assert.
    prefs->Load();
  }
  bool Close() {
    // Returns whether the close may go on, as SaveOnClose decides from the dialog's answer.
    return prefs->SaveOnClose([this](const QString& caption) { return dialog.Choose(caption); });
  }
  QTemporaryDir dir;
  std::unique_ptr<TBriskoPreferences> prefs;
  TSavePrefsForm dialog;
};

TEST_F(FirstRun, TheDialogShowsTheQuestionAndTheThreeChoices) {
  dialog.Prepare("Saving the preferences of Tavrin");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Saving the preferences of Tavrin");
  EXPECT_TRUE(dialog.Message()->toPlainText().contains("Do you want to save your preferences"));
  EXPECT_TRUE(dialog.Message()->toPlainText().contains("* either to save them in an ini-file (portable mode)."));
  struct Row {
    const char* name;
    const char* caption;
    const char* hintStart;
  };
  for (const Row& row : {Row{"NormalBtn", "Normal", "Save the Preferences in the registry.\n"},
                         Row{"PortableBtn", "Portable", "Saves the preferences to an ini file.\n"},
                         Row{"AucunBtn", "None", "Exit without saving the preferences.\n"}}) {
    // Buttons are looked up by object name; a null result fails this row and skips its caption and
    // tooltip checks.
    QPushButton* button = dialog.Button(row.name);
    ASSERT_NE(button, nullptr) << row.name;
    EXPECT_EQ(button->text(), row.caption);
    EXPECT_TRUE(button->toolTip().startsWith(row.hintStart)) << row.name;
  }
}

TEST_F(FirstRun, PortableWritesTheIniFileBesideTheProgram) {
  ASSERT_EQ(prefs->Mode(), PrefsMode::None);
  QString caption;
  WhenShown([&caption](TSavePrefsForm& shown) {
    caption = shown.windowTitle();
    QTest::mouseClick(shown.Button("PortableBtn"), Qt::LeftButton);
  });
  EXPECT_TRUE(Close());
  EXPECT_EQ(caption, "Saving the preferences of Tavrin");
  EXPECT_EQ(dialog.Choice(), PrefsMode::Ini);
  EXPECT_EQ(prefs->Mode(), PrefsMode::Ini);
  prefs.reset();  // the ini store reaches the disk when it is freed
  const QString ini = QString::fromUtf16(
      reinterpret_cast<const char16_t*>(tavrin::test::ReadBytes(dir.filePath("bin/Tavrin.ini")).constData() + 2));
  EXPECT_TRUE(ini.startsWith("[]"));
  EXPECT_TRUE(ini.contains("Version=Tavrin 8.3.7 en by  Brisko"));
  EXPECT_TRUE(ini.contains("ExeName=" + dir.filePath("bin/tavrin")));
}

TEST_F(FirstRun, ClosingTheDialogWithoutAChoiceRefusesTheClose) {
  WhenShown([](TSavePrefsForm& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
  EXPECT_FALSE(Close());
  // Escape leaves the dialog with no choice, so SaveOnClose refuses the close and the mode is
  // unchanged.
  EXPECT_FALSE(dialog.Choice().has_value());
  EXPECT_EQ(prefs->Mode(), PrefsMode::None);

  // Asked again at the next close; "None" closes and keeps nothing.
  WhenShown([](TSavePrefsForm& shown) { QTest::mouseClick(shown.Button("AucunBtn"), Qt::LeftButton); });
  EXPECT_TRUE(Close());
  EXPECT_EQ(dialog.Choice(), PrefsMode::None);
  // None closes without writing the ini file.
  EXPECT_FALSE(QFile::exists(dir.filePath("bin/Tavrin.ini")));
}

}  // namespace

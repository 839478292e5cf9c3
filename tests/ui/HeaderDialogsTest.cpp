#include "support/RiffBuilder.h"
#include "support/TestSupport.h"
#include "avi/VideoHeaderFields.h"
#include "commands/HeaderEditModels.h"
#include "base/TextFormat.h"
#include "files/AviFichier.h"
#include "ui/CodecDialog.h"
#include "ui/FrameRateDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tavrin::test::ClipPath;

// Clicks a radio item on its indicator (a click beyond its text misses).
void ClickChoice(const HeaderChoiceDialog& dialog, int item) {
  QAbstractButton* button = dialog.Choices()->button(item);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Types any text, also characters beyond ASCII, as key presses.
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Shows the dialog as the action's prepare step does, without blocking.
template <class Dialog>
void Open(Dialog& dialog) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

TEST(CodecDialog, PreselectsFromTheFirstFileAndKeepsTheChoiceAfterwards) {
  struct Row {
    const char* codec;
    int item;
    bool editEnabled;
  };
  const Row rows[] = {{"dvsd", 0, false}, {"DSVD", 1, false}, {"cdvc", 2, false}, {"mjpg", 3, true}};
  for (const Row& row : rows) {
    CodecDialog dialog;
    dialog.Prepare(row.codec);
    Open(dialog);
    EXPECT_EQ(dialog.Choices()->checkedId(), row.item) << row.codec;
    EXPECT_EQ(dialog.Edit()->isEnabled(), row.editEnabled) << row.codec;
    if (row.editEnabled) {
      EXPECT_EQ(dialog.Edit()->text(), row.codec);
      EXPECT_TRUE(dialog.Edit()->hasFocus());
    }
    // A later showing for a file of another codec keeps the choice.
    dialog.hide();
    dialog.Prepare(row.item == 0 ? "dsvd" : "dvsd");
    EXPECT_EQ(dialog.Choices()->checkedId(), row.item) << row.codec;
  }
}

TEST(CodecDialog, PreselectsFromRealClips) {
  QTemporaryDir dir;
  struct Row {
    QString path;
    int item;
  };
  const Row rows[] = {{ClipPath("type2_pal.avi"), 0},
                      {tavrin::test::CopyClipAsFourCC("type2_pal.avi", dir.path(), "CDVC"), 2},
                      {tavrin::test::CopyClipAsFourCC("type2_pal.avi", dir.path(), "dvh1"), 3}};
  for (const Row& row : rows) {
    const tavrin::TaviFichier file(row.path);
    CodecDialog dialog;
    dialog.Prepare(file.Codec);
    EXPECT_EQ(dialog.Choices()->checkedId(), row.item) << file.Codec.toStdString();
    if (row.item == 3) {
      EXPECT_EQ(dialog.Edit()->text(), "dvh1");
    }
  }
}

TEST(CodecDialog, OkGivesTheCodeAndCancelGivesNothing) {
  CodecDialog dialog;
  dialog.Prepare("dvsd");
  Open(dialog);
  ClickChoice(dialog, 2);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Value(), QString("CDVC"));

  dialog.Prepare("dvsd");
  Open(dialog);
  ClickChoice(dialog, 3);
  EXPECT_TRUE(dialog.Edit()->isEnabled());
  EXPECT_TRUE(dialog.Edit()->hasFocus());
  QTest::keyClicks(dialog.Edit(), "ab");
  QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Value(), QString("ab  "));  // padded to four characters

  dialog.Prepare("dvsd");
  Open(dialog);
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.Value().has_value());
}

// A blank code or one with characters a FourCC cannot hold keeps the dialog
// open with a hint, instead of closing as if cancelled or writing bytes that
// are not the code typed.
TEST(CodecDialog, OkWithACodeTheHeaderCannotHoldStaysOpenWithAHint) {
  for (const QString& typed : {QString(), QString("   "), QString("d\u00e9v"), QString("a\u20acb")}) {
    CodecDialog dialog;
    dialog.Prepare("xxxx");
    Open(dialog);
    dialog.Edit()->clear();
    Type(dialog.Edit(), typed);
    EXPECT_EQ(dialog.Edit()->text(), typed);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << typed.toStdString();
    EXPECT_TRUE(dialog.ProblemLabel()->isVisible());
    EXPECT_FALSE(dialog.ProblemLabel()->text().isEmpty());
    EXPECT_FALSE(dialog.Value().has_value());

    // Typing again takes the hint away; a good code closes.
    dialog.Edit()->clear();
    QTest::keyClicks(dialog.Edit(), "dvhd");
    EXPECT_FALSE(dialog.ProblemLabel()->isVisible());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Value(), QString("dvhd"));
  }
}

TEST(FrameRateDialog, PreselectsFromTheRatesOfRealClips) {
  struct Row {
    const char* clip;
    int item;
  };
  for (const Row& row : {Row{"type2_pal.avi", 0}, Row{"type2_ntsc.avi", 1}}) {
    const tavrin::TaviFichier file(ClipPath(row.clip));
    FrameRateDialog dialog;
    dialog.Prepare(file.FrameRate);
    Open(dialog);
    EXPECT_EQ(dialog.Choices()->checkedId(), row.item) << row.clip;
    EXPECT_FALSE(dialog.Edit()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.Value(), row.item == 0 ? 25.0 : 29.97);
  }

  // Any other rate: personalized, the rate written into the edit.
  FrameRateDialog dialog;
  dialog.Prepare(12.5);
  Open(dialog);
  EXPECT_EQ(dialog.Choices()->checkedId(), 2);
  EXPECT_TRUE(dialog.Edit()->isEnabled());
  EXPECT_TRUE(dialog.Edit()->hasFocus());
  EXPECT_EQ(dialog.Edit()->text().toStdString(), tavrin::FloatToStr(12.5).toStdString());
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.Value().has_value());
  // The next showing keeps the choice and the text.
  dialog.Prepare(25.0);
  EXPECT_EQ(dialog.Choices()->checkedId(), 2);
  EXPECT_EQ(dialog.Edit()->text().toStdString(), tavrin::FloatToStr(12.5).toStdString());
}

TEST(FrameRateDialog, OkWithAnUnreadableOrNonPositiveRateStaysOpenWithAHint) {
  const QString good = tavrin::FloatToStr(23.976);
  for (const char* typed : {"", "abc", "0", "-25", "1e400"}) {
    FrameRateDialog dialog;
    dialog.Prepare(10.0);
    Open(dialog);
    dialog.Edit()->clear();
    QTest::keyClicks(dialog.Edit(), typed);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << typed;
    EXPECT_TRUE(dialog.ProblemLabel()->isVisible()) << typed;
    EXPECT_FALSE(dialog.Value().has_value());

    dialog.Edit()->clear();
    QTest::keyClicks(dialog.Edit(), good);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << typed;
    ASSERT_TRUE(dialog.Value().has_value());
    EXPECT_DOUBLE_EQ(*dialog.Value(), 23.976);
  }
}

// What the dialog gives is what the edit writes: the NTSC item on a type 2
// clip makes dwScale 33367 over dwRate 1000000.
TEST(FrameRateDialog, TheNtscChoiceWritesTheHeaderOfARealClip) {
  QTemporaryDir dir;
  const QString path = tavrin::test::CopyClip("type2_pal.avi", dir.path());
  FrameRateDialog dialog;
  dialog.Prepare(tavrin::TaviFichier(path).FrameRate);
  Open(dialog);
  ClickChoice(dialog, 1);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.Value().has_value());
  EXPECT_FALSE(tavrin::commands::ChangeVideoFrameRate(path, *dialog.Value()).has_value());
  // dwScale and dwRate as the file holds them.
  const tavrin::VideoHeaderLocations at = tavrin::LocateVideoHeaderFields(path);
  ASSERT_GE(at.ScalePos, 0);
  const QByteArray bytes = tavrin::test::ReadBytes(path).mid(at.ScalePos, 8);
  EXPECT_EQ(bytes, tavrin::test::Le32(33367) + tavrin::test::Le32(1000000));
}

}  // namespace

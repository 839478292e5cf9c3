// The time-shift, interval and datecode-overwrite dialogs driven as a user
// drives them: keys and clicks on the real widgets, offscreen.
#include "ModalAnswers.h"
#include "base/DateTime.h"
#include "commands/IntervalModel.h"
#include "commands/OverwriteDatecodeModel.h"
#include "commands/TimeShiftModel.h"
#include "ui/IntervalDialog.h"
#include "ui/OverwriteDatecodeDialog.h"
#include "ui/TimeShiftDialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

using commands::IntervalModel;
using commands::OverwriteDatecodeModel;
using commands::TimeShiftModel;

TDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  return *EncodeDateTime(year, month, day, hour, minute, second);
}

template <class W>
W& Child(QWidget& parent, const char* name) {
  W* child = parent.findChild<W*>(QLatin1String(name));
  EXPECT_NE(child, nullptr) << name;
  return *child;
}

// Types a value into a spin edit as the user does: select all and type (the
// value follows each key; Enter would press the default button).
void TypeInto(QSpinBox& spin, int value) {
  spin.setFocus();
  spin.selectAll();
  QTest::keyClicks(&spin, QString::number(value));
}

class CommandDialogs : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureWidgetApplication(); }
};

// What the dialog shows once the user typed `hours` into the hours field.
struct HoursShown {
  QString result;
  int hours = 0, fieldHour = 0, fieldMinute = 0;
  QDate date;
};

HoursShown TypeHours(TimeShiftDialog& dialog, int hours) {
  TypeInto(Child<QSpinBox>(dialog, "rxHeureSolo"), hours);
  return {Child<QLabel>(dialog, "LabResultat").text(), Child<QSpinBox>(dialog, "rxHeureSolo").value(),
          Child<QSpinBox>(dialog, "RxSpinEdit4").value(), Child<QSpinBox>(dialog, "RxSpinEdit5").value(),
          Child<QDateEdit>(dialog, "DateEdit2").date()};
}

TEST_F(CommandDialogs, TimeShiftInHoursMovesThePlayerLiveAndConfirmsTheShift) {
  TimeShiftModel model;
  TimeShiftDialog dialog(model);
  QSignalSpy shifts(&dialog, &TimeShiftDialog::DisplayShiftChanged);
  EXPECT_EQ(dialog.windowTitle(), "Fix a time difference");

  std::optional<double> confirmed;
  HoursShown shown;
  test::OnNextModal([&](QWidget&) {
    shown = TypeHours(dialog, 3);
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbOK"), Qt::LeftButton);
  });
  confirmed = dialog.Prepare(At(2005, 6, 14, 10, 0), 0);
  EXPECT_EQ(shown.result, "3 hours");
  EXPECT_EQ(shown.fieldHour, 13);
  ASSERT_FALSE(shifts.isEmpty());
  EXPECT_DOUBLE_EQ(shifts.last().at(0).toDouble(), 3.0 / 24);  // the caption moved at once
  ASSERT_TRUE(confirmed);
  EXPECT_DOUBLE_EQ(*confirmed, 3.0 / 24);
  EXPECT_DOUBLE_EQ(model.ConfirmedShift(), 3.0 / 24);

  // Cancel after another change: the player goes back to the shift last
  // confirmed, and nothing is confirmed.
  test::OnNextModal([&](QWidget&) {
    TypeHours(dialog, -5);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.Prepare(At(2005, 6, 14, 10, 0), 0));
  EXPECT_DOUBLE_EQ(shifts.last().at(0).toDouble(), 3.0 / 24);
}

// A whole number of hours that crosses midnight stays that number: the
// hours field is not refilled with the difference of the clock hours
// (which would be -23 for 23:30 + 1 hour, and be written into the files).
TEST_F(CommandDialogs, TimeShiftAcrossMidnightKeepsTheChosenHours) {
  struct Case {
    const char* name;
    TDateTime base;
    int hours;
    const char* result;
    int fieldHour;
    QDate date;
  };
  const Case cases[] = {
      {"forward past midnight", At(2005, 6, 14, 23, 30), 1, "1 hours", 0, QDate(2005, 6, 15)},
      {"back before midnight", At(2005, 6, 14, 0, 30), -1, "-1 hours", 23, QDate(2005, 6, 13)},
      {"almost a day forward", At(2005, 6, 14, 23, 30), 23, "23 hours", 22, QDate(2005, 6, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeShiftModel model;
    TimeShiftDialog dialog(model);
    HoursShown shown;
    test::OnNextModal([&](QWidget&) {
      shown = TypeHours(dialog, c.hours);
      QTest::mouseClick(&Child<QPushButton>(dialog, "bbOK"), Qt::LeftButton);
    });
    const std::optional<double> confirmed = dialog.Prepare(c.base, 0);
    EXPECT_EQ(shown.result, c.result);
    EXPECT_EQ(shown.hours, c.hours);
    EXPECT_EQ(shown.fieldHour, c.fieldHour);
    EXPECT_EQ(shown.fieldMinute, 30);
    EXPECT_EQ(shown.date, c.date);
    ASSERT_TRUE(confirmed);
    EXPECT_NEAR(*confirmed, c.hours / 24.0, 1e-9);
  }
}

TEST_F(CommandDialogs, TimeShiftInAdvancedModeCountsDaysAndResetsToZero) {
  TimeShiftModel model;
  TimeShiftDialog dialog(model);
  QSignalSpy advanced(&dialog, &TimeShiftDialog::AdvancedChanged);
  QString afterDate, afterReset;
  bool groupShown = false, hoursShown = true;
  int resetHour = -1;
  test::OnNextModal([&](QWidget&) {
    QTest::mouseClick(&Child<QCheckBox>(dialog, "cbAvance"), Qt::LeftButton);
    groupShown = Child<QWidget>(dialog, "gbFin").isVisible();
    hoursShown = Child<QWidget>(dialog, "Panel1").isVisible();
    Child<QDateEdit>(dialog, "DateEdit2").setDate(QDate(2005, 6, 3));
    TypeInto(Child<QSpinBox>(dialog, "RxSpinEdit4"), 12);
    afterDate = Child<QLabel>(dialog, "LabResultat").text();
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbZero"), Qt::LeftButton);
    afterReset = Child<QLabel>(dialog, "LabResultat").text();
    resetHour = Child<QSpinBox>(dialog, "RxSpinEdit4").value();
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbCancel"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Prepare(At(2005, 6, 1, 10, 0), 0));
  EXPECT_TRUE(groupShown);
  EXPECT_FALSE(hoursShown);
  ASSERT_EQ(advanced.size(), 1);
  EXPECT_TRUE(advanced.first().at(0).toBool());
  EXPECT_EQ(afterDate, "2 days 02h 00m 00s");
  EXPECT_EQ(afterReset, "0 hours");
  EXPECT_EQ(resetHour, 10);

  // A file whose shift is 2 days 3 hours opens with it in advanced mode,
  // and with the 3 hours alone in simple mode.
  QString opened;
  test::OnNextModal([&](QWidget&) {
    opened = Child<QLabel>(dialog, "LabResultat").text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  dialog.Prepare(At(2005, 6, 1, 10, 0), 2 + 3.0 / 24);
  EXPECT_EQ(opened, "2 days 03h 00m 00s");
  dialog.ApplyAdvanced(false);
  test::OnNextModal([&](QWidget&) {
    opened = Child<QLabel>(dialog, "LabResultat").text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  dialog.Prepare(At(2005, 6, 1, 10, 0), 2 + 3.0 / 24);
  EXPECT_EQ(opened, "3 hours");

  // Ticking "Advanced" there takes the shift from the new date's fields,
  // which show the file's whole shift.
  QString ticked;
  test::OnNextModal([&](QWidget&) {
    QTest::mouseClick(&Child<QCheckBox>(dialog, "cbAvance"), Qt::LeftButton, {}, QPoint(5, 5));
    ticked = Child<QLabel>(dialog, "LabResultat").text();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  dialog.Prepare(At(2005, 6, 1, 10, 0), 2 + 3.0 / 24);
  EXPECT_EQ(ticked, "2 days 03h 00m 00s");
}

TEST_F(CommandDialogs, IntervalTextsConfirmOnlyANumberAboveZero) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {{" 15 ", 15}, {"abc", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IntervalModel model(20);
    IntervalDialog dialog(model);
    QString offered;
    bool closed = false;
    test::OnNextModal([&](QWidget&) {
      auto& edit = Child<QLineEdit>(dialog, "Edit1");
      offered = edit.text();
      edit.selectAll();
      QTest::keyClicks(&edit, QLatin1String(c.text));
      QTest::mouseClick(&Child<QPushButton>(dialog, "bbApply"), Qt::LeftButton);
      closed = !dialog.isVisible();
    });
    EXPECT_EQ(dialog.Prepare(), c.value);
    EXPECT_EQ(offered, "20");
    EXPECT_TRUE(closed);
  }
}

TEST_F(CommandDialogs, AConfirmedIntervalIsOfferedAgainWhileTheSettingKeepsItsValue) {
  IntervalModel model(20);
  IntervalDialog dialog(model);
  test::OnNextModal([&](QWidget&) {
    auto& edit = Child<QLineEdit>(dialog, "Edit1");
    edit.selectAll();
    QTest::keyClicks(&edit, "30");
    QTest::keyClick(&edit, Qt::Key_Return);  // Apply is the default button
  });
  EXPECT_EQ(dialog.Prepare(), 30);
  QString offered;
  test::OnNextModal([&](QWidget&) {
    offered = Child<QLineEdit>(dialog, "Edit1").text();
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbCancel"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Prepare());
  EXPECT_EQ(offered, "30");
  model.ApplySetting(20);  // the saved setting applied again
  EXPECT_EQ(model.RunInterval(), 20);
}

TEST_F(CommandDialogs, OverwriteWithoutChangesGivesTheMomentOfOpening) {
  OverwriteDatecodeModel model;
  OverwriteDatecodeDialog dialog(model);
  EXPECT_EQ(dialog.windowTitle(), "Overwrite a datecode");
  // A moment with a fraction of a second, which the fields cannot show.
  const TDateTime opening = At(2007, 8, 9, 14, 15, 16) + 0.25 / 86400;
  int hour = -1, minute = -1, second = -1;
  QDate date;
  test::OnNextModal([&](QWidget&) {
    hour = Child<QSpinBox>(dialog, "RxSpinEdit4").value();
    minute = Child<QSpinBox>(dialog, "RxSpinEdit5").value();
    second = Child<QSpinBox>(dialog, "RxSpinEdit6").value();
    date = Child<QDateEdit>(dialog, "DateEdit2").date();
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbOK"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Prepare(opening), opening);
  EXPECT_EQ(date, QDate(2007, 8, 9));
  EXPECT_EQ(hour, 14);
  EXPECT_EQ(minute, 15);
  EXPECT_EQ(second, 16);

  // A changed hour gives the date and time of the fields.
  test::OnNextModal([&](QWidget&) {
    TypeInto(Child<QSpinBox>(dialog, "RxSpinEdit4"), 9);
    QTest::mouseClick(&Child<QPushButton>(dialog, "bbOK"), Qt::LeftButton);
  });
  const std::optional<TDateTime> changed = dialog.Prepare(opening);
  ASSERT_TRUE(changed);
  EXPECT_NEAR(*changed, At(2007, 8, 9, 9, 15, 16), 1e-9);

  test::OnNextModal([&](QWidget&) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_FALSE(dialog.Prepare(opening));
}

}  // namespace
}  // namespace tavrin::ui

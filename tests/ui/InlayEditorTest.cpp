// The inlay editor on the actions of the main list: every control writes
// its setting, and the sample lines show what the inlay will read.
#include "ModalAnswers.h"
#include "app/ActionTable.h"
#include "app/TCheckAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TWidestringAction.h"
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "filters/InlaySettings.h"
#include "ui/InlayEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

// Each test gets a new action list built with the main defaults and an editor bound to it, so
// controls write straight into those actions and tests read them back by object name.
class InlayEditorTest : public ::testing::Test {
 protected:
  InlayEditorTest() {
    // Classic settings fix the date pattern the samples are checked against: day, month, year, so
    // 1 July 2004 reads 01/07/2004.
    SetCurrentFormatSettings(FormatSettings::Classic());
    ActionDefaults defaults;
    // A known size 16 and colour let the font test check the size combo's starting text and that
    // the colour survives style changes.
    defaults.overlayFont = KtFont{.Name = "Arial", .Size = 16, .Color = 0xFFFFFF};
    CreateMainActions(actions_, defaults);
    editor_ = std::make_unique<InlayEditor>(actions_);
  }

  template <class A>
  A& Action(const char* name) {
    // Matches by objectName; A must be the action's real class for the cast to give that action.
    for (TKtAction* a : actions_.Actions())
      if (a->objectName() == QLatin1String(name)) return *dynamic_cast<A*>(a);
    ADD_FAILURE() << name;
    // A reference cannot be returned for a missing name, so the failure is recorded and then
    // thrown, which GoogleTest reports and which ends the test.
    throw std::logic_error(name);
  }
  template <class W>
  W& Child(const char* name) {
    // findChild searches all descendants by object name, so nested controls are found too.
    W* child = editor_->findChild<W*>(QLatin1String(name));
    if (!child) throw std::logic_error(name);
    return *child;
  }
  // Clicks the button's centre, which sends its clicked signal as a user's click would.
  void Click(const char* name) { QTest::mouseClick(&Child<QAbstractButton>(name), Qt::LeftButton); }

  // Initialised before the other members, so the widget application exists before the action list
  // is built and before the constructor body makes the editor; the bool only gives the call a
  // place in that order.
  const bool app_ = (test::EnsureWidgetApplication(), true);
  TKtActionList actions_;
  std::unique_ptr<InlayEditor> editor_;
};

TEST_F(InlayEditorTest, WhatToInlayChoosesTheSampleLines) {
  const TDateTime date = *EncodeDateTime(2004, 7, 1, 9, 8, 7);
  filters::TInlayFileFacts facts;
  facts.BaseName = QStringLiteral("Holidays");
  // The shown file supplies the base name, the date and the timecode text that the sample lines
  // are built from.
  editor_->SetShownFile(&facts, date, QStringLiteral("1:02:03:04"));
  EXPECT_EQ(editor_->windowTitle(), "Edit the inlay");
  EXPECT_EQ(editor_->SampleLine1(), "01/07/2004");
  EXPECT_EQ(editor_->SampleLine2(), "09:08:07");

  Click("rbTimecode");
  EXPECT_EQ(Action<TIntegerAction>("iaWhatIncrust").Value(), 1);
  EXPECT_EQ(editor_->SampleLine1(), "");
  EXPECT_EQ(editor_->SampleLine2(), "1:02:03:04");
  // A file without a timecode has a text of three characters or fewer.
  editor_->SetShownFile(&facts, date, QStringLiteral("N/A"));
  EXPECT_EQ(editor_->SampleLine2(), "0:00:00:00");

  Click("rbPerso");
  EXPECT_EQ(Action<TIntegerAction>("iaWhatIncrust").Value(), 2);
  auto& line2 = Child<QLineEdit>("EditPerso2");
  // The personal-text choice enables the line edits; selectAll followed by keyClicks replaces what
  // is already there.
  ASSERT_TRUE(line2.isEnabled());
  line2.selectAll();
  QTest::keyClicks(&line2, "%F %D");
  EXPECT_EQ(Action<TWidestringAction>("waperso2").Value(), "%F %D");
  EXPECT_EQ(editor_->SampleLine2(), "Holidays 09:08:07");

  // A date pattern typed into the list is taken as it is.
  auto& format2 = Child<QComboBox>("cbFormat2");
  format2.lineEdit()->selectAll();
  QTest::keyClicks(format2.lineEdit(), "hh\"h\"nn");
  EXPECT_EQ(Action<TWidestringAction>("waFormatDatecode2").Value(), "hh\"h\"nn");
  // Quoted text stays as it is and nn gives the minutes, so 9:08:07 reads 09h08 after the base
  // name.
  EXPECT_EQ(editor_->SampleLine2(), "Holidays 09h08");
}

TEST_F(InlayEditorTest, TheFontControlsWriteTheFont) {
  auto& size = Child<QComboBox>("cbFontSize");
  // The combo starts at the defaults' size of 16.
  EXPECT_EQ(size.currentText(), "16");
  size.setCurrentText("24");
  EXPECT_EQ(Action<TFontAction>("faIncrustFont").Value().Size, 24);
  size.setCurrentText("auto");  // the picture width decides
  // The auto choice is stored as -1.
  EXPECT_EQ(Action<TFontAction>("faIncrustFont").Value().Size, -1);
  Click("sbBold");
  Click("sbUnderline");
  const KtFont font = Action<TFontAction>("faIncrustFont").Value();
  EXPECT_TRUE(font.Bold);
  EXPECT_FALSE(font.Italic);
  EXPECT_TRUE(font.Underline);
  // The style buttons leave the colour from the defaults untouched.
  EXPECT_EQ(font.Color, 0xFFFFFF);
}

TEST_F(InlayEditorTest, OutlineWhenAndDurationWriteTheirSettings) {
  // The combo index is the border width in pixels, and 0 means no border.
  Child<QComboBox>("cbBorder").setCurrentIndex(5);  // "5 pixels"
  EXPECT_EQ(Action<TIntegerAction>("iaBorderSize").Value(), 5);
  Child<QComboBox>("cbBorder").setCurrentIndex(0);  // "No border"
  EXPECT_EQ(Action<TIntegerAction>("iaBorderSize").Value(), 0);
  Click("rbWhen2");  // "on each new scene"
  EXPECT_EQ(Action<TIntegerAction>("iaWhenIncrust").Value(), 2);
  auto& duration = Child<QSpinBox>("edDuree");
  // The duration starts at 5; after selectAll the typed digits replace it, giving 12.
  EXPECT_EQ(duration.value(), 5);
  duration.selectAll();
  QTest::keyClicks(&duration, "12");
  EXPECT_EQ(Action<TIntegerAction>("iaDureeIncrustation").Value(), 12);
}

TEST_F(InlayEditorTest, AlignmentButtonsReportTheAlignmentAndTheSubtitleOneCentresTheAnchor) {
  // The spy records each AlignmentChanged emission; last() holds the arguments of the newest one.
  QSignalSpy alignments(editor_.get(), &InlayEditor::AlignmentChanged);
  struct Case {
    const char* button;
    int alignment;
  };
  // The order 2, 0, 1 makes each click change the value, so each emission is read from a fresh
  // click.
  for (const Case& c : {Case{"sbAlign2", 2}, Case{"sbAlign0", 0}, Case{"sbAlign1", 1}}) {
    Click(c.button);
    EXPECT_EQ(alignments.last().at(0).toInt(), c.alignment) << c.button;
  }
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustX").Value(), 920);
  Click("sbAlign3");
  EXPECT_EQ(alignments.last().at(0).toInt(), 3);
  EXPECT_EQ(editor_->Alignment(), 3);
  // Whatever anchor the earlier buttons left, the subtitle button sets it to 500.
  EXPECT_EQ(Action<TIntegerAction>("iaIncrustX").Value(), 500);
}

TEST_F(InlayEditorTest, ClosingTheWindowEndsTheEditing) {
  auto& editing = Action<TCheckAction>("caEditerIncrust");
  editing.SetChecked(true);
  editor_->show();
  editor_->close();
  // Closing the shown editor unchecks the editing action.
  EXPECT_FALSE(editing.Checked());
}

}  // namespace
}  // namespace tavrin::ui

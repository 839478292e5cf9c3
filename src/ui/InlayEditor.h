#pragma once
// "Edit the inlay": a tool window whose controls write the inlay's settings
// (the typed actions of the main list) and show sample lines of what the
// inlay will read. The alignment is no stored setting: it is reported by
// AlignmentChanged and kept by the owner for the running program.
#include "base/DateTime.h"

#include <QWidget>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tavrin {
class TKtActionList;
class TCheckAction;
class TFontAction;
class TIntegerAction;
class TWidestringAction;
}  // namespace tavrin

namespace tavrin::filters {
struct TInlayFileFacts;
}

namespace tavrin::ui {

class InlayEditor final : public QWidget {
  Q_OBJECT
 public:
  // The actions of the main list made by CreateMainActions.
  explicit InlayEditor(TKtActionList& actions, QWidget* parent = nullptr);
  ~InlayEditor() override;

  // The controls show the actions' values again (after a load, a script or
  // the player's sliders changed them).
  void ShowSettings();

  // What the sample lines are made of: the shown file's facts (none without
  // a file), its datecode (none: the present moment) and its timecode text.
  void SetShownFile(const filters::TInlayFileFacts* facts, std::optional<TDateTime> datecode,
                    const QString& timecodeText);

  int Alignment() const { return alignment_; }
  // The owner's alignment, shown by the buttons.
  void SetAlignment(int alignment);

  QString SampleLine1() const;
  QString SampleLine2() const;

 signals:
  void AlignmentChanged(int alignment);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeWhatGroup();
  QWidget* MakeTemplateGroup();
  QWidget* MakeFontGroup();
  QWidget* MakeAlignmentGroup();
  QWidget* MakeWhenGroup();
  void WriteFont(bool nameChosen);
  void ChooseColor();
  void ChooseAlignment(int alignment);
  void ShowSamples();

  TIntegerAction* what_ = nullptr;
  TWidestringAction* perso1_ = nullptr;
  TWidestringAction* perso2_ = nullptr;
  TWidestringAction* format1_ = nullptr;
  TWidestringAction* format2_ = nullptr;
  TFontAction* font_ = nullptr;
  TIntegerAction* border_ = nullptr;
  TIntegerAction* when_ = nullptr;
  TIntegerAction* duration_ = nullptr;
  TIntegerAction* anchorX_ = nullptr;
  TCheckAction* editing_ = nullptr;

  int alignment_ = 0;
  bool showing_ = false;
  std::unique_ptr<filters::TInlayFileFacts> facts_;
  std::optional<TDateTime> datecode_;
  QString timecodeText_;

  QButtonGroup* whatButtons_ = nullptr;
  QLineEdit* template1_ = nullptr;
  QLineEdit* template2_ = nullptr;
  QComboBox* dateFormat1_ = nullptr;
  QComboBox* dateFormat2_ = nullptr;
  QFontComboBox* fontName_ = nullptr;
  QComboBox* fontSize_ = nullptr;
  QToolButton* bold_ = nullptr;
  QToolButton* italic_ = nullptr;
  QToolButton* underline_ = nullptr;
  QToolButton* color_ = nullptr;
  QButtonGroup* alignButtons_ = nullptr;
  QComboBox* outline_ = nullptr;
  QButtonGroup* whenButtons_ = nullptr;
  QSpinBox* durationField_ = nullptr;
  QLabel* sample1_ = nullptr;
  QLabel* sample2_ = nullptr;
};

}  // namespace tavrin::ui

#pragma once
#include <QDialog>
#include <QStringList>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin::commands {
class ChoiceWithEditModel;
}

// What the codec and frame-rate dialogs share: a prompt, a radio group whose
// last item enables an edit, a hint line, OK and Cancel. The choices live
// in a model of commands/HeaderEditModels, which keeps them between
// showings (the dialog is hidden, never destroyed, when closed).
class HeaderChoiceDialog : public QDialog {
  Q_OBJECT
 public:
  QButtonGroup* Choices() const { return choices_; }
  QLineEdit* Edit() const { return edit_; }
  // Says why OK did not close the dialog; hidden otherwise.
  QLabel* ProblemLabel() const { return problem_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  struct Texts {
    QString caption;
    QString prompt;
    QString choiceHint;
    QStringList items;
    QString editLabel;
    QString editHint;
    QString editUnit;
    QString okHint;
    QString cancel;
    QString cancelHint;
  };
  HeaderChoiceDialog(const Texts& texts, QWidget* parent);
  // The subclass's model, given from its constructor's body.
  void SetModel(tavrin::commands::ChoiceWithEditModel* model) { model_ = model; }

  // The controls after the model chose an item before a showing.
  void ShowModel();
  // Why the model's value cannot be taken; nothing when it can.
  virtual std::optional<QString> Problem() const = 0;
  // Keeps the model's value; called on a successful OK.
  virtual void TakeValue() = 0;

  void accept() override;
  void showEvent(QShowEvent* event) override;

 private:
  void FocusEditIfChosen();

  tavrin::commands::ChoiceWithEditModel* model_ = nullptr;
  QButtonGroup* choices_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

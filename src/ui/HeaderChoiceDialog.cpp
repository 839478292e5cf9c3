/*
 * Builds the layout shared by the header-fixing dialogs: a prompt, radio choices, an edit field
 * with its unit, a hidden problem line and OK/Cancel. Every user action goes to the model a
 * subclass installs with SetModel, and the widgets are refreshed from that model. accept validates
 * through the subclass's Problem and only then lets TakeValue read the result.
 */
#include "ui/HeaderChoiceDialog.h"

#include "commands/HeaderEditModels.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

HeaderChoiceDialog::HeaderChoiceDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
  setWindowTitle(texts.caption);
  setFont(QFont(QStringLiteral("Arial"), 9));
  auto* layout = new QVBoxLayout(this);

  // Texts written with CRLF line ends are shown with plain line breaks.
  auto* prompt = new QLabel(QString(texts.prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
  layout->addWidget(prompt);

  auto* group = new QGroupBox(this);
  group->setToolTip(texts.choiceHint);
  auto* groupLayout = new QVBoxLayout(group);
  choices_ = new QButtonGroup(this);
  for (int i = 0; i < texts.items.size(); ++i) {
    auto* radio = new QRadioButton(texts.items[i], group);
    // Button ids are the item indices, the same numbers the model's Choose and Item use.
    choices_->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  layout->addWidget(group);

  auto* editRow = new QHBoxLayout;
  auto* editLabel = new QLabel(texts.editLabel, this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("le"));
  edit_->setToolTip(texts.editHint);
  editLabel->setBuddy(edit_);
  editRow->addWidget(editLabel);
  editRow->addWidget(edit_, 1);
  editRow->addWidget(new QLabel(texts.editUnit, this));
  layout->addLayout(editRow);

  problem_ = new QLabel(this);
  problem_->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
  problem_->setWordWrap(true);
  problem_->hide();
  layout->addWidget(problem_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setToolTip(texts.okHint);
  ok_->setDefault(true);
  cancel_ = new QPushButton(texts.cancel, this);
  cancel_->setToolTip(QString(texts.cancelHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Only the newly checked button acts; the edit field's enabled state and focus follow the
  // model's answer to the choice.
  connect(choices_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (!on) return;
    model_->Choose(id);
    edit_->setEnabled(model_->EditEnabled());
    problem_->hide();
    FocusEditIfChosen();
  });
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->SetEditText(text);
    problem_->hide();
  });
}

void HeaderChoiceDialog::ShowModel() {
  // Signals are blocked so that checking the model's own item does not call Choose again or move
  // focus. An item with no button leaves the checks as they were.
  const QSignalBlocker blocker(choices_);
  if (QAbstractButton* button = choices_->button(model_->Item())) button->setChecked(true);
  edit_->setText(model_->EditText());
  edit_->setEnabled(model_->EditEnabled());
  problem_->hide();
}

void HeaderChoiceDialog::FocusEditIfChosen() {
  if (model_->EditFocused()) {
    edit_->setFocus();
    edit_->selectAll();
  }
}

void HeaderChoiceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing focuses and selects the edit when the chosen item asks for it.
  FocusEditIfChosen();
}

void HeaderChoiceDialog::accept() {
  // The field's current text is handed to the model even if no textEdited reached it, so
  // validation sees what is shown.
  model_->SetEditText(edit_->text());
  if (const std::optional<QString> problem = Problem()) {
    // Closing here would cancel the command without a word, or write a
    // code the header cannot hold.
    problem_->setText(*problem);
    problem_->show();
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  // A value is taken only on a valid OK, so Cancel or closing the window leaves the subclass's
  // value as Prepare left it.
  TakeValue();
  QDialog::accept();
}

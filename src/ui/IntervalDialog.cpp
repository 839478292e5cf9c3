/*
 * Builds the modal dialog that asks for a scene length; the model owns the text, its checking and
 * the confirmed value. Prepare opens the model, fills the field from it and runs the dialog, and
 * afterwards reads Confirmed and Value from the model, not from the widgets. Apply hands the typed
 * text to the model, while Cancel, Escape and the close box go through reject, which cancels the
 * model.
 */
#include "ui/IntervalDialog.h"

#include "commands/IntervalModel.h"
#include "ui/DialogSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin::ui {

using Texts = commands::IntervalTexts;

IntervalDialog::IntervalDialog(commands::IntervalModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  SetUpDialog(*this);
  setObjectName(QStringLiteral("IntervalleForm"));
  setWindowTitle(Texts::Caption);
  // The prompt's CRLF breaks become single newlines, so the label breaks each line once.
  auto* prompt = new QLabel(QString(Texts::Prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
  prompt->setAlignment(Qt::AlignCenter);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->setAlignment(Qt::AlignCenter);
  edit_->setMaximumWidth(80);
  auto* apply = new QPushButton(Texts::Apply, this);
  apply->setObjectName(QStringLiteral("bbApply"));
  apply->setDefault(true);
  auto* cancel = new QPushButton(Texts::Cancel, this);
  cancel->setObjectName(QStringLiteral("bbCancel"));
  cancel->setAutoDefault(false);

  auto* field = new QHBoxLayout;
  field->addStretch();
  field->addWidget(edit_);
  field->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* column = new QVBoxLayout(this);
  column->addWidget(prompt);
  column->addLayout(field);
  column->addLayout(buttons);
  // Fixed to the size the finished layout asks for, so this must come after the layout is built.
  setFixedSize(sizeHint());

  connect(apply, &QPushButton::clicked, this, [this] {
    model_.SetEditText(edit_->text());
    model_.Apply();
    // Closed either way: a length that is no number above 0 starts nothing.
    if (model_.Confirmed()) accept();
    else QDialog::reject();
  });
  connect(cancel, &QPushButton::clicked, this, &IntervalDialog::reject);
}

std::optional<int> IntervalDialog::Prepare() {
  model_.Open();
  edit_->setText(model_.EditText());
  // Selecting the offered length lets typing replace it at once.
  edit_->selectAll();
  edit_->setFocus();
  exec();
  if (!model_.Confirmed()) return std::nullopt;
  return model_.Value();
}

void IntervalDialog::reject() {
  model_.Cancel();
  QDialog::reject();
}

}  // namespace tavrin::ui

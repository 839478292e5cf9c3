/*
 * Builds the dialog that asks where settings are kept: a frameless, read-only rich-text message
 * over a centred row of buttons, one for each entry of kSavePrefsButtons. Each button stores its
 * PrefsMode in choice_ and accepts the dialog. Choose resets the choice through Prepare and runs
 * the dialog modally, so choice_ stays empty when the dialog is closed without a button. Button
 * finds a button by its object name.
 */
#include "ui/SavePrefsDialog.h"

#include "app/SavePrefsDialogText.h"
#include "ui/TLinkEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSavePrefsForm::TSavePrefsForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TSavePrefsForm"));
  setFont(QFont(QStringLiteral("Arial"), 9));
  auto* layout = new QVBoxLayout(this);
  message_ = new TLinkEdit(this);
  message_->setReadOnly(true);
  message_->setFrameShape(QFrame::NoFrame);
  // With no background fill and no text interaction, the message reads like a label on the
  // dialog's own background.
  message_->viewport()->setAutoFillBackground(false);
  message_->setTextInteractionFlags(Qt::NoTextInteraction);
  message_->setMinimumSize(440, 170);
  message_->SetRichText(QString::fromLatin1(tavrin::kSavePrefsMessage));
  layout->addWidget(message_, 1);

  auto* buttons = new QHBoxLayout;
  // Stretches on both sides of the buttons keep the row centred.
  buttons->addStretch(1);
  for (const tavrin::SavePrefsButton& b : tavrin::kSavePrefsButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.Caption), this);
    button->setObjectName(QString::fromLatin1(b.Name));
    // Line breaks stored as CR LF become plain newlines in the tooltip.
    button->setToolTip(QString::fromLatin1(b.Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // No button becomes the default when it takes the focus, so Enter does not pick a mode by
    // itself.
    button->setAutoDefault(false);
    // The mode is copied into the lambda, which runs after this loop's variable is gone.
    const tavrin::PrefsMode mode = b.Choice;
    connect(button, &QPushButton::clicked, this, [this, mode] {
      choice_ = mode;
      accept();
    });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

TSavePrefsForm::~TSavePrefsForm() = default;

void TSavePrefsForm::Prepare(const QString& caption) {
  setWindowTitle(caption);
  choice_.reset();
}

std::optional<tavrin::PrefsMode> TSavePrefsForm::Choose(const QString& caption) {
  Prepare(caption);
  exec();
  return choice_;
}

QPushButton* TSavePrefsForm::Button(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

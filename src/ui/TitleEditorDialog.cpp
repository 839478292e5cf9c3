/*
 * Builds the non-modal title editor over a TitleEditor owned by the dialog and the SceneListPane
 * it is given. Open loads the selected scene's templates from the pane's model and context into
 * the editor, copies them into the two line edits and shows the preview. Typing copies both fields
 * back into the editor and refreshes the preview; Empty and Studio change the editor, which is
 * then copied out to the fields. Apply and All write through the editor to the pane and tell it
 * the captions changed. Closing only hides the dialog and emits CloseRequested.
 */
#include "ui/TitleEditorDialog.h"

#include "scenes/SceneListModel.h"
#include "scenes/TitleEditor.h"
#include "ui/DialogSetup.h"
#include "ui/SceneListPane.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin::ui {

namespace {

// Joined with newlines into a single help label, one entry per line.
const char* const kHelp[] = {
    "%F = name of file (without extension)",
    "%E = extension of file (here .avi)",
    "%P = path of file",
    "%D = datecode - %T = timecode",
    "%C = codec - %U = duration",
    "%I = size of image (width x height)",
    "%A = format audio",
    "%N = number of scene",
    "You may also clear them,or use the Studio default template.",
};

// No button is auto-default, so Enter triggers only Apply, the default set below.
QPushButton* Button(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QLatin1String(text), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TitleEditorDialog::TitleEditorDialog(SceneListPane& scenes, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), scenes_(scenes), editor_(std::make_unique<TitleEditor>()) {
  SetUpDialog(*this);
  setObjectName(QStringLiteral("EditerTitresForm"));
  setWindowTitle(QStringLiteral("Edit the title of a scene"));

  QStringList help;
  for (const char* line : kHelp) help << QLatin1String(line);
  auto* helpLabel = new QLabel(help.join(u'\n'), this);
  helpLabel->setObjectName(QStringLiteral("LabAide"));
  auto* note = new QLabel(
      QStringLiteral("When this panel is visible, add CTRL to the keys like Space, +, -, del to launch the corresponding "
                     "commands. "),
      this);
  note->setObjectName(QStringLiteral("LabCtrl"));
  note->setWordWrap(true);
  auto* fieldsLabel = new QLabel(QStringLiteral("templates for title / sub-title"), this);
  title_ = new QLineEdit(this);
  title_->setObjectName(QStringLiteral("EditTitre"));
  subTitle_ = new QLineEdit(this);
  subTitle_->setObjectName(QStringLiteral("EditSousTitre"));
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("LabPreview"));
  preview_->setTextFormat(Qt::PlainText);
  preview_->setFrameShape(QFrame::StyledPanel);
  // Room for two lines of text plus 8 pixels; with a 15-pixel line height the preview is at least
  // 38 pixels tall.
  preview_->setMinimumHeight(2 * preview_->fontMetrics().height() + 8);
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  QPushButton* empty = Button("Empty", "bbVider", this);
  QPushButton* studio = Button("Studio", "bbStudio", this);
  QPushButton* cancel = Button("Cancel", "bbCancel", this);
  QPushButton* all = Button("All", "bbTous", this);
  QPushButton* apply = Button("Apply", "bbApply", this);
  apply->setDefault(true);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {empty, studio}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {cancel, all, apply}) buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addWidget(helpLabel);
  column->addWidget(note);
  column->addWidget(fieldsLabel);
  column->addWidget(title_);
  column->addWidget(subTitle_);
  column->addWidget(preview_);
  column->addLayout(buttons);
  setMinimumWidth(420);

  // Either field's change copies both fields, so the editor always holds the pair as shown.
  const auto edited = [this] {
    if (showing_) return;
    editor_->TitleTemplate = title_->text();
    editor_->SubTitleTemplate = subTitle_->text();
    ShowPreview();
  };
  connect(title_, &QLineEdit::textChanged, this, edited);
  connect(subTitle_, &QLineEdit::textChanged, this, edited);
  connect(empty, &QPushButton::clicked, this, [this] {
    editor_->Empty();
    ShowTemplates();
  });
  connect(studio, &QPushButton::clicked, this, [this] {
    editor_->Studio();
    ShowTemplates();
  });
  // The pane is told only when Apply reports a change; All tells it unconditionally.
  connect(apply, &QPushButton::clicked, this, [this] {
    if (editor_->Apply(scenes_.Model(), scenes_.Context())) scenes_.CaptionsChanged();
  });
  connect(all, &QPushButton::clicked, this, [this] {
    editor_->ApplyToAll(scenes_.Model(), scenes_.Context(), scenes_.Frames());
    scenes_.CaptionsChanged();
  });
  connect(cancel, &QPushButton::clicked, this, &TitleEditorDialog::reject);
}

TitleEditorDialog::~TitleEditorDialog() = default;

// Templates are loaded before show, so the first frame already holds this scene's values.
void TitleEditorDialog::Open() {
  editor_->Open(scenes_.Model(), scenes_.Context());
  ShowTemplates();
  show();
  raise();
  title_->setFocus();
}

QString TitleEditorDialog::PreviewText() const { return preview_->text(); }

// Setting the title fires textChanged while the sub-title field still holds old text; without
// showing_ the edited handler would copy that old text over the editor's new sub-title template.
// The preview is then drawn once at the end.
void TitleEditorDialog::ShowTemplates() {
  showing_ = true;
  title_->setText(editor_->TitleTemplate);
  subTitle_->setText(editor_->SubTitleTemplate);
  showing_ = false;
  ShowPreview();
}

void TitleEditorDialog::ShowPreview() {
  // CR-LF pairs become single line feeds, so the plain-text preview does not show extra breaks.
  preview_->setText(editor_->Preview(scenes_.Model(), scenes_.Context()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The close is ignored so Qt does not close the window itself; reject hides it and tells the owner
// instead.
void TitleEditorDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

// QDialog::reject is not called: the dialog is only hidden and sets no result, and the owner
// learns of the close through CloseRequested.
void TitleEditorDialog::reject() {
  // Closed without applying; whoever opened it is told.
  hide();
  emit CloseRequested();
}

}  // namespace tavrin::ui

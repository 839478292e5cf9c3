/*
 * Builds the options panel: a fixed-size frame with eight tabs of widgets, each tied to a named
 * setting action looked up in the two action lists. The Bind and ShowAlways helpers tie widgets to
 * actions, so editing a widget changes the setting and a changed setting shows in its widget.
 * Naming previews are rebuilt from the current action values each time the frame is shown and
 * whenever a setting they depend on is applied. The Export tab holds a column chooser that stays
 * read-only until Edit; Ok writes both lists back to saAvailable and saSelected, and Cancel
 * reloads them. values_ holds one string per video-list column for the chooser's example. A close
 * link sits at the bottom right and is hidden while the chooser is being edited.
 */
#include "ui/TOptionsFrame.h"

#include "app/TBooleanAction.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtActionList.h"
#include "app/TKtAppliMan.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "app/ActionTable.h"
#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/Markup.h"
#include "commands/FileNameTemplates.h"
#include "files/AbstractFichierListBox.h"
#include "files/VideoListColumns.h"
#include "ui/TLinkEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrin::ui {

namespace {

// Link colour for the close note at the bottom of the frame.
const QColor kMaroon(128, 0, 0);
// The page's colour while the column chooser is edited: the classic
// application-workspace grey, as the script window's memo has it.
const QColor kWorkspace(171, 171, 171);
// Size and margin of the close note; the tab widget stops kCloseHeight plus kCloseMargin above the
// bottom to leave room for it.
constexpr int kCloseWidth = 180;
constexpr int kCloseHeight = 40;
constexpr int kCloseMargin = 16;

// Stored hints break their lines with CR LF; a tool tip wants LF alone.
void SetHint(QWidget* widget, const char* hint) {
  // The hint is read as UTF-8; a hint without CR LF pairs passes through unchanged.
  widget->setToolTip(QString::fromUtf8(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Builds a read-only help memo that never takes focus, so tabbing skips it. The lines are joined
// with LF, so an empty string in the list gives a blank line. Italic is the default; the Rename
// tab turns it off.
QTextEdit* HelpText(const QString& name, std::initializer_list<const char*> lines, bool italic = true) {
  auto* memo = new QTextEdit;
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QTextEdit::WidgetWidth);
  memo->setFocusPolicy(Qt::NoFocus);
  QStringList text;
  for (const char* line : lines) text += QString::fromUtf8(line);
  memo->setPlainText(text.join(u'\n'));
  QFont font = memo->font();
  font.setItalic(italic);
  memo->setFont(font);
  return memo;
}

// A null hint leaves the box without a tool tip.
QCheckBox* CheckBox(const QString& name, const char* caption, const char* hint = nullptr) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(name);
  if (hint) SetHint(box, hint);
  return box;
}

// A titled group of radio buttons, numbered from 0.
QGroupBox* RadioGroup(const QString& name, const char* caption, std::initializer_list<const char*> items,
                      QButtonGroup*& group, const char* hint = nullptr, bool columns = false) {
  // The box and its button group share one object name, and each button is named after it plus its
  // id: rgPrefs gives rgPrefs0, rgPrefs1, rgPrefs2. The ids follow the item order, and callers
  // cast them to enums or bind them to integer settings, so the items must stay in that order. The
  // group is parented to the box so both are deleted together, and it is handed back through the
  // reference.
  auto* box = new QGroupBox(QString::fromUtf8(caption));
  box->setObjectName(name);
  if (hint) SetHint(box, hint);
  // With columns true the buttons sit side by side; otherwise they are stacked.
  QBoxLayout* layout = columns ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
  group = new QButtonGroup(box);
  group->setObjectName(name);
  int id = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(QString::fromUtf8(item), box);
    radio->setObjectName(name + QString::number(id));
    group->addButton(radio, id++);
    layout->addWidget(radio);
  }
  return box;
}

// The box is editable but uses NoInsert, so typed patterns are never added to the proposal list.
QComboBox* PatternBox(const QString& name, std::initializer_list<const char*> proposals) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const char* p : proposals) box->addItem(QString::fromUtf8(p));
  return box;
}

QLabel* Label(const char* text) { return new QLabel(QString::fromUtf8(text)); }

// Shows "Example" in right-aligned maroon text until RefreshPreviews puts real previews in place.
QLabel* PreviewLabel(const QString& name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setStyleSheet(QStringLiteral("color: maroon;"));
  return label;
}

// A read-only field with its browse button, side by side.
QWidget* BrowseField(const QString& name, QLineEdit*& field, QToolButton*& button) {
  // The field is read-only, so only its browse button can change the path. The button's object
  // name is the field's name plus "Browse".
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  field = new QLineEdit;
  field->setObjectName(name);
  field->setReadOnly(true);
  button = new QToolButton;
  button->setObjectName(name + QStringLiteral("Browse"));
  button->setText(QStringLiteral("..."));
  layout->addWidget(field, 1);
  layout->addWidget(button);
  return row;
}

// Hidden while viewing, but the lists keep their width.
void RetainSpace(QWidget* widget) {
  // Hidden move buttons keep their slot in the layout, so switching between viewing and editing
  // does not change the lists' widths.
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

// Escapes <, > and & so video values show literally inside the rich-text example.
QString Html(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace

// Looks in al_ first and then in ficman_, stopping at the first list that holds the id. If that
// action is not of type A, the dynamic_cast gives nullptr and the second list is not searched.
// Every caller treats nullptr as "no such setting" and leaves the widget unbound.
template <class A>
A* TOptionsFrame::Find(const char* name) const {
  for (const TKtActionList* list : std::initializer_list<const TKtActionList*>{&al_, &ficman_})
    if (TKtAction* action = list->FindById(QString::fromLatin1(name))) return dynamic_cast<A*>(action);
  return nullptr;
}

// The build order matters. values_ is sized before any page asks RefreshExample to index it. The
// tabs must exist before SetEditing, which reaches the Export page through tabs_ and the chooser's
// buttons.
TOptionsFrame::TOptionsFrame(TKtActionList& al, TKtAppliMan& am, TListFichierMan& ficman, TBriskoPreferences& gp,
                             QWidget* parent)
    : QFrame(parent), al_(al), am_(am), ficman_(ficman), gp_(gp) {
  setObjectName(QStringLiteral("OptionsFrame"));
  setFixedSize(kWidth, kHeight);
  setFont(QFont(QStringLiteral("Arial"), 9));
  setAutoFillBackground(true);
  // One empty string per video-list column, so column n (counted from 1) always has a slot at n-1.
  values_ = QStringList(kVideoListColumnCount, QString());

  // ChooseFolder and ChooseProgram are replaceable members. The pages call them through wrappers
  // that return an empty string when they are unset.
  ChooseFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QString(), start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  };
  ChooseProgram = [this](const QString& start) { return QFileDialog::getOpenFileName(this, QString(), start); };

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl"));
  tabs_->setUsesScrollButtons(false);
  // The tabs take the full width and stop above the strip used by the close note.
  tabs_->setGeometry(0, 0, kWidth, kHeight - kCloseHeight - kCloseMargin);
  // Tabs are added in this order, so the Export page's index (kExportTab) is its position here:
  // the sixth tab.
  tabs_->addTab(BuildPreferences(), QStringLiteral("Preferences"));
  tabs_->addTab(BuildFormats(), QStringLiteral("Formats"));
  tabs_->addTab(BuildFolders(), QStringLiteral("Folders"));
  tabs_->addTab(BuildFiles(), QStringLiteral("Files"));
  tabs_->addTab(BuildDv(), QStringLiteral("DV"));
  tabs_->addTab(BuildExport(), QStringLiteral("Export"));
  tabs_->addTab(BuildExcel(), QStringLiteral("Excel"));
  tabs_->addTab(BuildRename(), QStringLiteral("Rename"));

  // The note is display only: no frame, no scroll bars, no text interaction and no focus, so its
  // only response is the custom link click.
  closeNote_ = new TLinkEdit(this);
  closeNote_->setObjectName(QStringLiteral("OptionsClose"));
  closeNote_->setReadOnly(true);
  closeNote_->setFrameShape(QFrame::NoFrame);
  closeNote_->setTextInteractionFlags(Qt::NoTextInteraction);
  closeNote_->setFocusPolicy(Qt::NoFocus);
  closeNote_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  closeNote_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  closeNote_->SetUseInternalCursor(true);
  closeNote_->SetLinkColor(kMaroon);
  // Every link in the note shows the same hint, whatever its target.
  closeNote_->SetCustomLinkHint([](const QString&) { return QString::fromLatin1(TKtAppliMan::kCloseHint); });
  // The close text is wrapped in the size, bold, italic and colour tags that SetRichText reads.
  closeNote_->SetRichText(QStringLiteral("<size 8><b><i><color Maroon>") + TKtAppliMan::OptionsCloseText() +
                          QStringLiteral("</color></i></b></size>"));
  // A transparent background lets the page colour show through, including the workspace grey while
  // editing.
  closeNote_->viewport()->setAutoFillBackground(false);
  closeNote_->setStyleSheet(QStringLiteral("background: transparent;"));
  // Link clicks are passed to the application manager, which decides what each link does.
  connect(closeNote_, &TLinkEdit::CustomLinkClick, this, [this](const QString& link) { am_.LinkClicked(link); });
  PlaceCloseNote();
  // Starts in viewing mode: the chooser's buttons are hidden and the close note is shown if the
  // manager allows it.
  SetEditing(false);

  // When naSelectColumns exists, applying it switches to the Export tab and checks caOptions only
  // if it is not already checked, so a checked option is not set again.
  if (auto* select = Find<TNopeAction>("naSelectColumns"))
    select->WatchApplied(this, [this] {
      tabs_->setCurrentIndex(kExportTab);
      if (!am_.caOptions->Checked()) am_.caOptions->SetChecked(true);
    });
}

TOptionsFrame::~TOptionsFrame() = default;

void TOptionsFrame::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // The previews show the current date and time: fresh at each showing.
  RefreshPreviews();
}

// The note is anchored to the bottom-right corner, so every resize places it again.
void TOptionsFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  PlaceCloseNote();
}

void TOptionsFrame::PlaceCloseNote() {
  // For a 600 by 400 frame the note sits at x = 600 - 180 - 16 = 404 and y = 400 - 40 - 8 = 352,
  // at a size of 180 by 40.
  closeNote_->setGeometry(width() - kCloseWidth - kCloseMargin, height() - kCloseHeight - kCloseMargin / 2,
                          kCloseWidth, kCloseHeight);
  // Shown only when the manager allows it and the chooser is not being edited.
  closeNote_->setVisible(am_.OptionsCloseVisible && !editing_);
}

// ---------------------------------------------------------------- tabs

QWidget* TOptionsFrame::BuildPreferences() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(HelpText(QStringLiteral("Memo6"),
                             {"", "Modify here  the behaviour of Tavrin and how to save its Preferences in order to retrieve them  ",
                              "retrieve them at next launch.", "",
                              "If you execute Tavrin from a USB key or an external drive, select to save in ",
                              "portable mode. ", "",
                              "Otherwise, the normal mode saves the Preferences into the registry."}));
  // Filled in by RadioGroup through its reference parameter.
  QButtonGroup* prefs = nullptr;
  QGroupBox* rgPrefs = RadioGroup(QStringLiteral("rgPrefs"), "How to save the preferences when quit",
                                  {"Normal Mode (registry)", "Portable Mode (USB key)", "Do not save when quit"}, prefs,
                                  "Indicate where the Preferences will be saved in order to retrieve them at next launch.");
  layout->addWidget(rgPrefs);
  // Checks the button whose id equals the mode, with that button's signals blocked, so following
  // the setting does not send its toggled signal. A mode with no matching button leaves the
  // selection as it is.
  const auto showMode = [prefs](PrefsMode mode) {
    if (QAbstractButton* button = prefs->button(int(mode))) {
      const QSignalBlocker quiet(button);
      button->setChecked(true);
    }
  };
  showMode(gp_.Mode());
  // The window may listen to mode changes too: keep what it set.
  gp_.OnChangeMode = [previous = std::move(gp_.OnChangeMode), showMode](PrefsMode mode) {
    if (previous) previous(mode);
    showMode(mode);
  };
  // Only user clicks set the mode. The button id is cast straight to PrefsMode, so the radio items
  // must follow the enum's order.
  connect(prefs, &QButtonGroup::idClicked, this, [this](int id) { gp_.SetMode(PrefsMode(id)); });

  // Each row gives the box's object name, caption, optional hint and the id of the setting it is
  // bound to. A box whose action is not found is still shown, but it is not bound.
  const struct {
    const char* name;
    const char* caption;
    const char* hint;
    const char* action;
  } boxes[] = {
      {"cbSendTo", "Shortcut in SendTo...", nullptr, "caSendTo"},
      {"cbSelection", "Select when opening", "Check to select automatically the files when they are added to the list.",
       "caSelectionnerOuverts"},
      {"cbOpenLastFiles", "Keep the list of avi files", "Check to save the list when quitting\r\nand restore it at next start",
       "baOpenlastFiles"},
      {"cbDeinterlace", "Deinterlace the video", "Check to deinterlace the video.\r\nRecommended, except if your CPU is  <2GHz.",
       "caDeinterlace"},
  };
  for (const auto& b : boxes) {
    QCheckBox* box = CheckBox(QString::fromLatin1(b.name), b.caption, b.hint);
    layout->addWidget(box);
    if (auto* action = Find<TKtAction>(b.action)) BindCheck(*box, *action);
  }
  layout->addStretch(1);
  return page;
}

QWidget* TOptionsFrame::BuildFormats() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // Puts two widgets on one line with equal stretch.
  const auto row = [layout](QWidget* left, QWidget* right) {
    auto* line = new QHBoxLayout;
    line->addWidget(left, 1);
    line->addWidget(right, 1);
    layout->addLayout(line);
  };

  layout->addWidget(Label("Format to display the datecode:"));
  QComboBox* afficher = PatternBox(QStringLiteral("cbAfficherDatecode"),
                                   {"tt", "ddddd", "dddddd", "ddddd t", "dddddd tt", "d mmm yyyy"});
  SetHint(afficher, "This format is used to display datecode among information\r\nabout the video, and also in the titles of scenes.");
  labAfficher_ = PreviewLabel(QStringLiteral("LabAfficherDatecode"), QStringLiteral("Example"));
  row(afficher, labAfficher_);
  layout->addSpacing(12);

  layout->addWidget(Label("format to rename with datecode:"));
  QComboBox* ajouter = PatternBox(QStringLiteral("cbAjouterDatecode"),
                                  {"ddddd", "tt", "dddddd", "ddddd tt", "dddddd tt", "d mmm yyyy"});
  QCheckBox* datecodeAvant = CheckBox(QStringLiteral("cbDatecodeavant"), "Datecode before the name",
                                      "In the command \"Add datecode\" of menu \"Rename\" you can put\r\nthe datecode before or behind the name of the video depending on this checkbox.");
  row(ajouter, datecodeAvant);
  labAjouter_ = PreviewLabel(QStringLiteral("LabAjouterDatecode"), QStringLiteral("Example"));
  layout->addWidget(labAjouter_);
  layout->addSpacing(12);

  layout->addWidget(Label("Format for adding the timecode:"));
  QCheckBox* timecodeAvant = CheckBox(QStringLiteral("cbTimecodeavant"), "Timecode before the name",
                                      "In the command \"Add timecode\" you may place the timecode\r\nbefore or after the name of the video, depending on this checkbox.");
  labTimecode_ = PreviewLabel(QStringLiteral("LabAjouterTimecode"), QStringLiteral("Example"));
  row(timecodeAvant, labTimecode_);
  layout->addSpacing(12);

  // Resets the Formats settings to the recommended naming values.
  auto* defaults = new QPushButton(QStringLiteral("Default"));
  defaults->setObjectName(QStringLiteral("formatdefautBtn"));
  SetHint(defaults, "Put the recommended values for tab \"Formats\".\r\nNothing is changed under other tabs.");
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(defaults);
  layout->addLayout(buttonRow);
  layout->addStretch(1);

  // Each widget is bound only when its action is found; otherwise it stays unbound.
  if (auto* a = Find<TWidestringAction>("waFormatAfficherDatecode")) BindPattern(*afficher, *a);
  if (auto* a = Find<TWidestringAction>("waFormatAjouterDatecode")) BindPattern(*ajouter, *a);
  if (auto* a = Find<TKtAction>("baDatecodeAvant")) BindCheck(*datecodeAvant, *a);
  if (auto* a = Find<TKtAction>("baTimecodeAvant")) BindCheck(*timecodeAvant, *a);

  // All six actions must exist. If any is missing, nothing is changed at all, so the settings are
  // never left half reset.
  connect(defaults, &QPushButton::clicked, this, [this] {
    auto* afficherA = Find<TWidestringAction>("waFormatAfficherDatecode");
    auto* ajouterA = Find<TWidestringAction>("waFormatAjouterDatecode");
    auto* renommerA = Find<TWidestringAction>("waFormatRenommerDatecode");
    auto* templateA = Find<TWidestringAction>("waTemplateRenommer");
    auto* dAvant = Find<TBooleanAction>("baDatecodeAvant");
    auto* tAvant = Find<TBooleanAction>("baTimecodeAvant");
    if (!afficherA || !ajouterA || !renommerA || !templateA || !dAvant || !tAvant) return;
    // The recommended values are derived from default-constructed settings, so they do not depend
    // on what is stored now.
    const commands::NamingSettings r = commands::RecommendedNaming(commands::NamingSettings{});
    ajouterA->SetValue(r.FormatAjouterDatecode);
    afficherA->SetValue(r.FormatAfficherDatecode);
    renommerA->SetValue(r.FormatRenommerDatecode);
    templateA->SetValue(r.TemplateRenommer);
    dAvant->SetValue(r.DatecodeAvant);
    tAvant->SetValue(r.TimecodeAvant);
    // Refreshes the previews after all six values are set, so the labels show the reset values.
    RefreshPreviews();
  });
  return page;
}

QWidget* TOptionsFrame::BuildFolders() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(HelpText(QStringLiteral("Memo1"),
                             {"Choose the default folders from which files will be added by the command ",
                              "Open (CTRL + O) or Favorite folder (F7) or the folder where the playlist will be searched by ",
                              "default. ", "",
                              "Also indicate if files created by conversion are created in the same folder as the video ",
                              "or otherwise in which one."}));
  // Returns an empty string when no chooser is installed.
  const auto chooseFolder = [this](const QString& start) { return ChooseFolder ? ChooseFolder(start) : QString(); };

  auto* opening = new QGroupBox(QStringLiteral("Folders for opening videos"));
  opening->setObjectName(QStringLiteral("gbOpening"));
  auto* openLayout = new QVBoxLayout(opening);
  const struct {
    const char* name;
    const char* label;
    const char* hint;
    const char* action;
  } folders[] = {
      {"edDossierOuvrir", "Default folder for opening videos", "This folder will be used by the command \"Open...\" to open files.",
       "waDossierOuvrir"},
      {"edDossierFavori", "Preferred folder ( to be opened with F7)",
       "The preferred folder may be opened with the key F7 and loaded\r\nwith all videos contained inside.", "waDossierFavori"},
      {"edDossierPlayList", "Default folder for the PlayLists ", nullptr, "waDossierPlayList"},
  };
  // Each row is a label, then a read-only field with its browse button. The hint goes on the
  // field; entries without a hint get none.
  for (const auto& f : folders) {
    openLayout->addWidget(Label(f.label));
    QLineEdit* field = nullptr;
    QToolButton* browse = nullptr;
    openLayout->addWidget(BrowseField(QString::fromLatin1(f.name), field, browse));
    if (f.hint) SetHint(field, f.hint);
    if (auto* a = Find<TWidestringAction>(f.action)) BindFolder(*field, *browse, *a, chooseFolder);
  }
  layout->addWidget(opening);

  auto* saving = new QGroupBox(QStringLiteral("Where to save the files created by conversion"));
  saving->setObjectName(QStringLiteral("gbSaving"));
  auto* saveLayout = new QVBoxLayout(saving);
  QCheckBox* same = CheckBox(QStringLiteral("cbsameFolder"), "Convert into the same folder",
                             "Check this box if the files created by conversion (Menu \"Convert\") are to be\r\ncreated in the same folder than the original file. If not, they will be created\r\nin the folder below");
  saveLayout->addWidget(same);
  saveLayout->addWidget(Label("Convert into the following folder:"));
  QLineEdit* saveField = nullptr;
  QToolButton* saveBrowse = nullptr;
  QWidget* saveRow = BrowseField(QStringLiteral("edDossierSave"), saveField, saveBrowse);
  SetHint(saveField, "Folder where the files created by conversion (Menu \"Convert\") will be placed\r\nif the box above is not checked");
  saveLayout->addWidget(saveRow);
  layout->addWidget(saving);
  layout->addStretch(1);

  // When caSameFolder exists, the save-folder row is enabled only while it is unchecked, and
  // ShowAlways applies that again each time the setting changes.
  auto* sameAction = Find<TCheckAction>("caSameFolder");
  if (sameAction) {
    BindCheck(*same, *sameAction);
    ShowAlways(*sameAction, *saveRow, [saveRow, sameAction] { saveRow->setEnabled(!sameAction->Checked()); });
  }
  // The extra callback unchecks caSameFolder when BindFolder calls it, so a chosen save folder is
  // actually used. It does nothing when the action is missing or already unchecked.
  if (auto* a = Find<TWidestringAction>("waDossierSave"))
    BindFolder(*saveField, *saveBrowse, *a, chooseFolder, [sameAction] {
      if (sameAction && sameAction->Checked()) sameAction->SetChecked(false);
    });
  return page;
}

QWidget* TOptionsFrame::BuildFiles() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(HelpText(QStringLiteral("Memo4"),
                             {"Function keys F2, F3, F4 are used to launch applications with the video (s ", "opened in them. ", "",
                              "In principle, F2 is reserved for Stillsnap, F3 and F4 for other applications like Virtualdub or ",
                              "Gspot that it can be convenient to launch quickly. Indicate here the executable files ",
                              "that you want."}));
  // Returns an empty string when no chooser is installed.
  const auto chooseProgram = [this](const QString& start) { return ChooseProgram ? ChooseProgram(start) : QString(); };
  const struct {
    const char* name;
    const char* label;
    const char* hint;
    const char* action;
  } programs[] = {
      {"feStillsnap", "Stillsnap file to be launched with F2",
       "Indicate an executable file installed on your system (for instance Stillsnap, but you may try other files)\r\nthat will be opened by F2 with the current video loaded in it",
       "waFichierStillsnap"},
      {"feFichierF3", "Application launched with F3",
       "Indicate an executable file (like Gspot or Virtualdub)\r\nthat will be opened by F3 with the current video loaded.",
       "waFichierF3"},
      {"feFichierF4", "Application launched with F4",
       "Indicate an executable file (like Gspot or Virtualdub)\r\nthat will be opened by F4 with the current video loaded.",
       "waFichierF4"},
  };
  for (const auto& p : programs) {
    layout->addWidget(Label(p.label));
    QLineEdit* field = nullptr;
    QToolButton* browse = nullptr;
    layout->addWidget(BrowseField(QString::fromLatin1(p.name), field, browse));
    // Every program row has a hint, so SetHint always gets text here.
    SetHint(field, p.hint);
    if (auto* a = Find<TWidestringAction>(p.action)) BindProgram(*field, *browse, *a, chooseProgram);
  }
  layout->addStretch(1);
  return page;
}

QWidget* TOptionsFrame::BuildDv() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(HelpText(QStringLiteral("Memo2"),
                             {"When converting a file to DV type 2, you can choose here the format of the DV file obtained: ",
                              "its audio frequency, its standard, its aspect ratio.", "",
                              "When creating scenes at intervals, the default duration in seconds is fixed ", "here.", "",
                              "In the scenes, the duration is indicated according to the format chosen below. ",
                              "NB: the format of the scenes datecode is the Format to Display the datecode indicated under ",
                              "the tab \"Formats\"."}));
  // Filled in by RadioGroup. Each group's ids follow its item order, and BindRadio ties those ids
  // to the integer settings.
  QButtonGroup* frequency = nullptr;
  QButtonGroup* standard = nullptr;
  QButtonGroup* ratio = nullptr;
  QButtonGroup* duration = nullptr;
  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroup(QStringLiteral("rgfrequenceDV"), "DV Frequency", {"32000", "44100", "48000"}, frequency,
                               "For the command \"Recompress into DV type 2\", indicate here\r\nthe audio frequency of the DV video to be produced."));
  groups->addWidget(RadioGroup(QStringLiteral("rgStandardDV"), "Default Standard", {"Pal", "Ntsc"}, standard,
                               "For the command \"Recompress into DV type 2\", indicate here\r\nif the video DV should be Pal or NTSC."));
  groups->addWidget(RadioGroup(QStringLiteral("rgRatioDV"), "Image ratio", {"4x3", "16x9"}, ratio));
  layout->addLayout(groups);

  auto* intervalRow = new QHBoxLayout;
  auto* interval = new QLineEdit;
  interval->setObjectName(QStringLiteral("edIntervalle"));
  interval->setMaximumWidth(80);
  SetHint(interval, "To create a scn file with fixed intervals, indicate here the default duration of each scene");
  intervalRow->addWidget(interval);
  intervalRow->addWidget(Label("interval to create scenes of fixed duration"), 1);
  layout->addLayout(intervalRow);

  layout->addWidget(RadioGroup(QStringLiteral("rgFormatDuree"), "Format used to display the duration of scenes",
                               {"h:mm:ss.ff", "h:mm:ss:ff", "h hours m minutes s seconds f frames"}, duration,
                               "When editing titles and subtitles of scenes, one may choose here\r\nthe format for writing the duration of scenes."));
  layout->addStretch(1);

  if (auto* a = Find<TIntegerAction>("iaFrequenceDV")) BindRadio(*frequency, *a);
  if (auto* a = Find<TIntegerAction>("iaStandardDV")) BindRadio(*standard, *a);
  if (auto* a = Find<TIntegerAction>("iaRatioDV")) BindRadio(*ratio, *a);
  if (auto* a = Find<TIntegerAction>("iaFormatDuree")) BindRadio(*duration, *a);
  // The interval is a plain line edit; BindNumber ties its text to the integer setting.
  if (auto* a = Find<TIntegerAction>("iaIntervalle")) BindNumber(*interval, *a, 20);
  return page;
}

QWidget* TOptionsFrame::BuildExport() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("ExportTab"));
  auto* layout = new QHBoxLayout(page);

  // Builds one titled list column. Extended selection lets several columns be highlighted for the
  // > and < moves.
  const auto listColumn = [](const QString& name, const char* title, QListWidget*& list) {
    auto* column = new QVBoxLayout;
    column->addWidget(Label(title));
    list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    column->addWidget(list, 1);
    return column;
  };
  layout->addLayout(listColumn(QStringLiteral("lbAvailable"), "Available", available_), 3);

  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  const struct {
    const char* name;
    const char* text;
  } buttons[] = {{"btAdd", ">"}, {"btAddAll", ">>"}, {"btRemove", "<"}, {"btRemoveAll", "<<"}};
  // Indices 0 to 3 are created in the order Add, AddAll, Remove, RemoveAll. The click handler
  // casts each index to Move, so this order must match the enum.
  for (int i = 0; i < 4; ++i) {
    moves_[i] = new QToolButton;
    moves_[i]->setObjectName(QString::fromLatin1(buttons[i].name));
    moves_[i]->setText(QString::fromLatin1(buttons[i].text));
    moves_[i]->setFixedWidth(32);
    // Keeps their space while they are hidden in viewing mode.
    RetainSpace(moves_[i]);
    moves->addWidget(moves_[i]);
  }
  moves->addStretch(1);
  layout->addLayout(moves);

  layout->addLayout(listColumn(QStringLiteral("lbSelected"), "Selected", selected_), 3);

  auto* upDown = new QVBoxLayout;
  upDown->addStretch(1);
  // Indices 4 and 5 are Up and Down, shown as arrows instead of text.
  for (int i = 4; i < 6; ++i) {
    moves_[i] = new QToolButton;
    moves_[i]->setObjectName(i == 4 ? QStringLiteral("btUp") : QStringLiteral("btDown"));
    moves_[i]->setArrowType(i == 4 ? Qt::UpArrow : Qt::DownArrow);
    RetainSpace(moves_[i]);
    upDown->addWidget(moves_[i]);
  }
  upDown->addStretch(1);
  layout->addLayout(upDown);

  auto* right = new QVBoxLayout;
  note_ = new QLabel(QStringLiteral("Click on Edit to modify \nthe selection of columns for export."));
  note_->setObjectName(QStringLiteral("LabEdit"));
  note_->setWordWrap(true);
  right->addWidget(note_);
  edit_ = new QPushButton(QStringLiteral("Edit"));
  edit_->setObjectName(QStringLiteral("btEdit"));
  ok_ = new QPushButton(QStringLiteral("Ok"));
  ok_->setObjectName(QStringLiteral("btOk"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setObjectName(QStringLiteral("btCancel"));
  auto* editRow = new QHBoxLayout;
  editRow->addWidget(edit_);
  editRow->addWidget(ok_);
  editRow->addWidget(cancel_);
  right->addLayout(editRow);
  memoHelp_ = HelpText(QStringLiteral("memoHelp"),
                       {"Use the little buttons to", "",
                        "> add the highlighted columns from the left  to the selection on the right",
                        ">> add all columns from left to the selection on the right",
                        "< remove the highlighted columns from the selection on the right",
                        "<< remove all columns from the selecton on the right"});
  memoHelp_->setMaximumHeight(150);
  right->addWidget(memoHelp_);
  right->addWidget(Label("Example:"));
  example_ = new QLabel;
  example_->setObjectName(QStringLiteral("LabExample"));
  example_->setTextFormat(Qt::RichText);
  example_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  example_->setWordWrap(true);
  right->addWidget(example_, 1);
  layout->addLayout(right, 4);

  // Each button sends its own index, cast to Move.
  for (int i = 0; i < 6; ++i)
    connect(moves_[i], &QToolButton::clicked, this, [this, i] { MoveItems(Move(i)); });
  // A change of highlight in either list refreshes which moves are possible and which example
  // lines are shown in bold.
  for (QListWidget* list : {available_, selected_}) {
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      RefreshMoveButtons();
      RefreshExample();
    });
    // The clicked list's tool tip shows the column name and the current video's value for it.
    // Column numbers start at 1, so column 3 reads values_[2]; an unknown name gives an empty
    // value.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
      const std::optional<int> number = VideoListColumnNumber(item->text());
      const QString value = number ? values_.value(*number - 1) : QString();
      list->setToolTip(item->text() + QStringLiteral(":\n") + value);
      if (list == selected_) RefreshExample();
    });
  }
  connect(edit_, &QPushButton::clicked, this, [this] { SetEditing(true); });
  // Both lists are copied before anything is written. Writing saAvailable makes its ShowAlways
  // handler rebuild the left list, so the copies keep the user's arrangement for both writes.
  connect(ok_, &QPushButton::clicked, this, [this] {
    QStringList left, chosen;
    for (int i = 0; i < available_->count(); ++i) left += available_->item(i)->text();
    for (int i = 0; i < selected_->count(); ++i) chosen += selected_->item(i)->text();
    SetEditing(false);
    if (auto* a = Find<TWStringsAction>("saAvailable")) a->SetValue(left);
    if (auto* a = Find<TWStringsAction>("saSelected")) a->SetValue(chosen);
  });
  // Discards the edits by reloading both lists from the stored settings.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    SetEditing(false);
    ShowColumnSettings();
  });

  // Each stored list is shown in its widget and redrawn whenever the setting changes. The action's
  // name decides whether it fills the left or the right list.
  for (const char* name : {"saAvailable", "saSelected"})
    if (auto* a = Find<TWStringsAction>(name)) {
      QListWidget* list = QLatin1String(name) == QLatin1String("saAvailable") ? available_ : selected_;
      ShowAlways(*a, *list, [this, list, a] {
        list->clear();
        list->addItems(a->Value());
        RefreshMoveButtons();
        RefreshExample();
      });
    }
  return page;
}

QWidget* TOptionsFrame::BuildExcel() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Label("Version of exported Excel files"));
  auto* version = new QComboBox;
  version->setObjectName(QStringLiteral("cbExcelFormat"));
  version->setEditable(true);
  version->setInsertPolicy(QComboBox::NoInsert);
  // Five named versions followed by a blank sixth entry.
  version->addItems({QStringLiteral("Excel version 2.0 (1987)"), QStringLiteral("Excel version 3.0 (1990)"),
                     QStringLiteral("Excel version 4.0 (1992)"), QStringLiteral("Excel version 5.0 (1994)"),
                     QStringLiteral("Excel versions 95 and 97"), QString()});
  // Nothing is selected until the binding shows the stored value.
  version->setCurrentIndex(-1);
  layout->addWidget(version);
  QCheckBox* keepOpen = CheckBox(QStringLiteral("cbKeepOpen"), "Keep the Excel workbook open");
  layout->addWidget(keepOpen);
  layout->addWidget(Label("Folder proposed for exporting Excel files"));
  QLineEdit* folder = nullptr;
  QToolButton* browse = nullptr;
  layout->addWidget(BrowseField(QStringLiteral("deDossierExcel"), folder, browse));
  layout->addWidget(HelpText(QStringLiteral("TntMemo1"),
                             {"", "Choose the Excel version for exporting the data of ",
                              "the videos. NB: Tavrin can only export in file format .xls and 32 bit. ",
                              "But the files created will in principle be readable by all the ", "more recent versions of 'Excel.",
                              "", "Indicate also if the workbook should remain open when export is finished.", "",
                              "Choose also the folder in which you want to export the ",
                              "Excel or CSV files. You may always change this folder when ", "starting the export process."}));
  // BindVersionList is given five numbers, as many as the named versions; the blank entry has
  // none.
  if (auto* a = Find<TIntegerAction>("iaExcelFormat")) BindVersionList(*version, *a, {16, 29, 33, 39, 43});
  if (auto* a = Find<TKtAction>("baKeepOpen")) BindCheck(*keepOpen, *a);
  if (auto* a = Find<TWidestringAction>("waDossierExcel"))
    BindFolder(*folder, *browse, *a, [this](const QString& start) { return ChooseFolder ? ChooseFolder(start) : QString(); });
  return page;
}

QWidget* TOptionsFrame::BuildRename() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Label("Template to rename the videos"));
  auto* templ = new QLineEdit;
  templ->setObjectName(QStringLiteral("edTemplateRenommer"));
  SetHint(templ, "Template used for the command \"Rename\" of menu \"Rename\" that gives \r\na personalised name to the video. Use the codes %D, %T, %F etc... indicated below\r\nto include data about the video.");
  layout->addWidget(templ);

  auto* grid = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(Label("Format of datecode if using %D"));
  QComboBox* pattern = PatternBox(QStringLiteral("cbRenommerDatecode"),
                                  {"ddddd", "tt", "dddddd", "ddddd tt", "dddddd tt", "d mmm yyyy"});
  left->addWidget(pattern);
  grid->addLayout(left, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(Label("Number of digits for renaming with %N"));
  auto* digits = new QSpinBox;
  digits->setObjectName(QStringLiteral("seNumberDigits"));
  middle->addWidget(digits);
  grid->addLayout(middle, 1);
  layout->addLayout(grid);
  labRenommer_ = PreviewLabel(QStringLiteral("LabRenommer"), QStringLiteral("Example"));
  layout->addWidget(labRenommer_);
  layout->addWidget(HelpText(QStringLiteral("Memo3"),
                             {"To rename the files in a custom way, select a template and use the following abbreviations ",
                              "::", "", "      %F : for the filename without extension.", "      %N : to renumber the files.",
                              "      %D : for the datecode.", "      %T : for the timecode.", "      %C : for the codec.",
                              "      %I : definition of the picture.", "      %A: audio data.", "      %U: for duration.", "",
                              "In all cases, the files will keep the extension .avi"},
                             false));

  if (auto* a = Find<TWidestringAction>("waTemplateRenommer")) BindText(*templ, *a);
  if (auto* a = Find<TWidestringAction>("waFormatRenommerDatecode")) BindPattern(*pattern, *a);
  if (auto* a = Find<TIntegerAction>("iaNumberDigits")) {
    // The spin field's limits are the row's range, else as many digits as a
    // counter can be written with.
    const ActionRow* row = MainActionRow(*a);
    digits->setRange(row && row->range ? row->range->min : 0, row && row->range ? row->range->max : 255);
    BindSpin(*digits, *a);
  }

  // Every setting a preview depends on refreshes the previews.
  for (const char* name : {"waFormatAfficherDatecode", "waFormatAjouterDatecode", "waFormatRenommerDatecode",
                           "waTemplateRenommer", "baDatecodeAvant", "baTimecodeAvant", "iaNumberDigits"})
    if (auto* a = Find<TKtAction>(name)) a->WatchApplied(this, [this] { RefreshPreviews(); });
  return page;
}

// ---------------------------------------------------------------- previews

void TOptionsFrame::RefreshPreviews() {
  // Starts from default settings, so any setting whose action is missing keeps its default.
  commands::NamingSettings n;
  if (auto* a = Find<TWidestringAction>("waTemplateRenommer")) n.TemplateRenommer = a->Value();
  if (auto* a = Find<TWidestringAction>("waFormatRenommerDatecode")) n.FormatRenommerDatecode = a->Value();
  if (auto* a = Find<TWidestringAction>("waFormatAjouterDatecode")) n.FormatAjouterDatecode = a->Value();
  if (auto* a = Find<TWidestringAction>("waFormatAfficherDatecode")) n.FormatAfficherDatecode = a->Value();
  if (auto* a = Find<TBooleanAction>("baDatecodeAvant")) n.DatecodeAvant = a->Value();
  if (auto* a = Find<TBooleanAction>("baTimecodeAvant")) n.TimecodeAvant = a->Value();
  if (auto* a = Find<TIntegerAction>("iaNumberDigits")) n.NumberDigits = a->Value();
  // Now() puts the current date and time into the samples, which is why the previews are rebuilt
  // each time the frame is shown.
  const commands::NamingPreviews p = commands::PreviewNaming(n, Now(), *CurrentFormatSettings());
  labAfficher_->setText(p.Display);
  labAjouter_->setText(p.AddDatecode);
  labTimecode_->setText(p.AddTimecode);
  labRenommer_->setText(p.Rename);
}

void TOptionsFrame::SetVideoValues(const QStringList& values) {
  // Pads the list with empty strings up to kVideoListColumnCount and keeps longer lists whole.
  // Three values with ten columns gives seven empty strings added.
  values_ = values;
  while (values_.size() < kVideoListColumnCount) values_ += QString();
  RefreshExample();
}

void TOptionsFrame::SetCurrentVideo(const TaviFichier* video) {
  QStringList values;
  const auto settings = CurrentFormatSettings();
  // Columns are numbered from 1. A null video gives an empty string for every column, which clears
  // the example.
  for (int n = 1; n <= kVideoListColumnCount; ++n)
    values += video ? VideoListColumnValue(n, *video, *settings) : QString();
  SetVideoValues(values);
}

void TOptionsFrame::RefreshExample() {
  QStringList lines;
  // Builds one line per chosen column, in list order. Highlighted columns are shown in bold
  // maroon. With columns A and B chosen and B highlighted, the text is A's value, then <br>, then
  // B's value inside the bold font tags.
  for (int i = 0; i < selected_->count(); ++i) {
    const QListWidgetItem* item = selected_->item(i);
    const std::optional<int> number = VideoListColumnNumber(item->text());
    // A name that is not a known column, or a column with no stored value, gives an empty line.
    const QString value = Html(number ? values_.value(*number - 1) : QString());
    lines += item->isSelected() ? QStringLiteral("<b><font color=\"maroon\">") + value + QStringLiteral("</font></b>")
                                : value;
  }
  example_->setText(lines.join(QStringLiteral("<br>")));
}

// ---------------------------------------------------------------- column chooser

QAbstractButton* TOptionsFrame::MoveButton(Move move) const { return moves_[int(move)]; }

void TOptionsFrame::SetEditing(bool editing) {
  // Editing shows Ok, Cancel, the help memo and the six move buttons. Viewing shows only Edit and
  // its note.
  editing_ = editing;
  edit_->setVisible(!editing);
  note_->setVisible(!editing);
  ok_->setVisible(editing);
  cancel_->setVisible(editing);
  memoHelp_->setVisible(editing);
  for (QToolButton* button : moves_) button->setVisible(editing);
  QPalette palette = this->palette();
  // While editing, the window colour is the workspace grey; otherwise it is the default button
  // colour.
  palette.setColor(QPalette::Window, editing ? kWorkspace : QPalette().color(QPalette::Button));
  setPalette(palette);
  // The tab's own face covers most of the page: it changes colour too.
  if (QWidget* tab = tabs_ ? tabs_->widget(kExportTab) : nullptr) {
    tab->setAutoFillBackground(editing);
    tab->setPalette(palette);
  }
  // Hides or shows the close note to match the new mode.
  PlaceCloseNote();
  RefreshMoveButtons();
}

// Rebuilds both lists from the stored settings. A missing action leaves its list as it is.
void TOptionsFrame::ShowColumnSettings() {
  if (auto* a = Find<TWStringsAction>("saAvailable")) {
    available_->clear();
    available_->addItems(a->Value());
  }
  if (auto* a = Find<TWStringsAction>("saSelected")) {
    selected_->clear();
    selected_->addItems(a->Value());
  }
  RefreshMoveButtons();
  RefreshExample();
}

void TOptionsFrame::RefreshMoveButtons() {
  // Returns early until BuildExport has created the last move button.
  if (!moves_[5]) return;
  const auto firstSelected = [](QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) return i;
    return -1;
  };
  // Up and Down act only on the first highlighted column in the chosen list.
  const int first = firstSelected(selected_);
  moves_[int(Move::Add)]->setEnabled(firstSelected(available_) >= 0);
  moves_[int(Move::AddAll)]->setEnabled(available_->count() > 0);
  moves_[int(Move::Remove)]->setEnabled(first >= 0);
  moves_[int(Move::RemoveAll)]->setEnabled(selected_->count() > 0);
  // With four chosen columns and the first highlight at index 3, Up is enabled and Down is not.
  // With the first highlight at index 0, it is the other way round.
  moves_[int(Move::Up)]->setEnabled(first > 0);
  moves_[int(Move::Down)]->setEnabled(first >= 0 && first < selected_->count() - 1);
}

void TOptionsFrame::MoveItems(Move move) {
  const auto transfer = [](QListWidget* from, QListWidget* to, bool all) {
    // The index goes up only when an item stays, because takeItem moves the later items down by
    // one.
    for (int i = 0; i < from->count();) {
      if (all || from->item(i)->isSelected()) {
        QListWidgetItem* item = from->takeItem(i);
        // Moved items lose their highlight and are added at the end of the target list, in the
        // order they were taken.
        item->setSelected(false);
        to->addItem(item);
      } else {
        ++i;
      }
    }
  };
  switch (move) {
    case Move::Add: transfer(available_, selected_, false); break;
    case Move::AddAll: transfer(available_, selected_, true); break;
    case Move::Remove: transfer(selected_, available_, false); break;
    case Move::RemoveAll: transfer(selected_, available_, true); break;
    // Moves only the first highlighted column, by one place. With a highlight at index 2, Up takes
    // it out and puts it back at index 1. Nothing happens when no column is highlighted or the
    // item is already at that end.
    case Move::Up:
    case Move::Down: {
      int first = -1;
      for (int i = 0; i < selected_->count() && first < 0; ++i)
        if (selected_->item(i)->isSelected()) first = i;
      const int to = move == Move::Up ? first - 1 : first + 1;
      if (first < 0 || to < 0 || to >= selected_->count()) break;
      QListWidgetItem* item = selected_->takeItem(first);
      selected_->insertItem(to, item);
      // The item is highlighted again after the move, so repeated clicks keep moving the same
      // column.
      item->setSelected(true);
      break;
    }
  }
  // Afterwards the buttons and the example are refreshed to match the new lists.
  RefreshMoveButtons();
  RefreshExample();
}

}  // namespace tavrin::ui

/*
 * Builds the help window's widgets and keeps them in step with a HelpModel. Each model page
 * becomes a tab holding a list of script names, and the right-hand column shows the texts of the
 * current tab's selected action. Refresh rebuilds the tabs from the model and reuses list widgets
 * by position. A list's row change writes the selection back into the model before ShowSelected
 * redraws the details. Order changes go through the model and then Refresh; the window refreshes
 * on every showing and redraws the details on every activation.
 */
#include "ui/HelpWindow.h"

#include "app/HelpModel.h"
#include "app/TKtAction.h"
#include "base/Markup.h"
#include "ui/PascalHighlighter.h"
#include "ui/TLinkEdit.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using tavrin::HelpModel;
using tavrin::HelpOrder;

namespace {

// A tag-markup label: the control without frame, scroll bars or editing,
// on the window's colour.
TLinkEdit* MarkupLabel(QWidget* parent, int height) {
  // Returns a TLinkEdit set up as read-only text. A height of 0 or less leaves the height to the
  // layout, as for the comments, which take the column's spare space.
  auto* label = new TLinkEdit(parent);
  label->setReadOnly(true);
  label->setFrameShape(QFrame::NoFrame);
  label->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  label->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  label->viewport()->setAutoFillBackground(false);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (height > 0) label->setFixedHeight(height);
  return label;
}

}  // namespace

HelpWindow::HelpWindow(HelpModel& model, QWidget* parent) : QWidget(parent, Qt::Window), model_(model) {
  setObjectName(QStringLiteral("THelpForm"));
  setWindowTitle(QString::fromLatin1(HelpModel::kCaption));
  setFont(QFont(QStringLiteral("Arial"), 9));
  resize(760, 460);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  pages_ = new QTabWidget(this);
  pages_->setMinimumWidth(240);
  layout->addWidget(pages_, 2);

  auto* details = new QVBoxLayout;
  name_ = MarkupLabel(this, 30);
  QFont nameFont(QStringLiteral("Arial"));
  nameFont.setPointSize(12);
  nameFont.setBold(true);
  name_->setFont(nameFont);
  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hint_->setMinimumHeight(36);
  declaration_ = new QPlainTextEdit(this);
  declaration_->setReadOnly(true);
  QFont mono(QStringLiteral("Courier New"), 10);
  mono.setStyleHint(QFont::Monospace);
  declaration_->setFont(mono);
  declaration_->setFixedHeight(64);
  // The highlighter is parented to the declaration's document, so it needs no member to stay
  // alive.
  new PascalHighlighter(declaration_->document());
  switch_ = MarkupLabel(this, 26);
  comments_ = MarkupLabel(this, 0);
  details->addWidget(name_);
  details->addWidget(hint_);
  details->addWidget(declaration_);
  details->addWidget(switch_);
  details->addWidget(comments_, 1);
  layout->addLayout(details, 3);

  connect(pages_, &QTabWidget::currentChanged, this, [this] { ShowSelected(); });
  Refresh();
}

HelpWindow::~HelpWindow() = default;

QListWidget* HelpWindow::List(int page) const { return qobject_cast<QListWidget*>(pages_->widget(page)); }

void HelpWindow::Refresh() {
  // While the lists are cleared and refilled, their currentRowChanged handlers must not write
  // back. clear() moves the row to -1, and Select(-1) would overwrite the model's selection before
  // setCurrentRow reads it below.
  filling_ = true;
  // Adding or removing tabs can move the current tab, so it is put back afterwards if it still
  // exists.
  const int current = pages_->currentIndex();
  const auto& pages = model_.Pages();
  // removeTab does not delete the page's widget, so the surplus list is deleted here. With 2 model
  // pages and 4 tabs, tab 3 goes first and then tab 2.
  while (pages_->count() > int(pages.size())) {
    QWidget* extra = pages_->widget(pages_->count() - 1);
    pages_->removeTab(pages_->count() - 1);
    delete extra;
  }
  for (int p = 0; p < int(pages.size()); ++p) {
    QListWidget* list = List(p);
    // A tab that already holds a list is reused, so its connections are made only once. The
    // handlers look up the list's page with indexOf when the signal fires, not the index it was
    // created at.
    if (!list) {
      list = new QListWidget;
      list->setToolTip(QString::fromLatin1(HelpModel::kListHint));
      list->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
        if (filling_) return;
        model_.Select(pages_->indexOf(list), row);
        ShowSelected();
      });
      connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem* item) {
        model_.TriggerItem(pages_->indexOf(list), list->row(item));
      });
      connect(list, &QWidget::customContextMenuRequested, this,
              [this, list](const QPoint& at) { ShowOrderMenu(list, at); });
      pages_->addTab(list, pages[p].name);
    }
    pages_->setTabText(p, pages[p].name);
    list->clear();
    for (const tavrin::TActionObjet& item : pages[p].items) list->addItem(item.scriptName);
    // The model's selected row may be -1, which leaves the list without a current row and scrolls
    // nowhere.
    list->setCurrentRow(pages[p].selected);
    if (pages[p].selected >= 0) list->scrollToItem(list->item(pages[p].selected));
  }
  if (current >= 0 && current < pages_->count()) pages_->setCurrentIndex(current);
  filling_ = false;
  ShowSelected();
}

void HelpWindow::SetOrder(HelpOrder order) {
  model_.SetOrder(order);
  Refresh();
}

void HelpWindow::ShowOrderMenu(QListWidget* list, const QPoint& at) {
  QMenu menu(this);
  // The group belongs to the menu on the stack and makes the three checkable actions exclusive;
  // the model's current order is the checked one.
  auto* group = new QActionGroup(&menu);
  // This array must be in the same order as HelpModel::kOrderCaptions, since both are read with
  // the same index.
  const HelpOrder orders[] = {HelpOrder::Alphabetical, HelpOrder::Shortcut, HelpOrder::Switch};
  for (int i = 0; i < 3; ++i) {
    QAction* action = menu.addAction(QString::fromLatin1(HelpModel::kOrderCaptions[i]));
    action->setCheckable(true);
    action->setChecked(model_.Order() == orders[i]);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, order = orders[i]] { SetOrder(order); });
  }
  // exec blocks until the menu closes. A chosen action calls SetOrder, which refreshes every page.
  menu.exec(list->viewport()->mapToGlobal(at));
}

void HelpWindow::ShowSelected() {
  const int page = pages_->currentIndex();
  const auto& pages = model_.Pages();
  tavrin::TKtAction* action = nullptr;
  // Both the tab index and the page's selected row are range-checked, so an empty or unselected
  // page clears every field instead.
  if (page >= 0 && page < int(pages.size())) {
    const tavrin::HelpPage& p = pages[page];
    if (p.selected >= 0 && p.selected < int(p.items.size())) action = p.items[p.selected].action.data();
  }
  if (!action) {
    name_->SetRichText(QString());
    hint_->clear();
    declaration_->clear();
    switch_->SetRichText(QString());
    comments_->SetRichText(QString());
    return;
  }
  name_->SetRichText(HelpModel::NameLine(*action));
  hint_->setText(action->Hint());
  declaration_->setPlainText(action->ScriptDeclaration());
  switch_->SetRichText(HelpModel::SwitchLine(*action));
  QStringList comments;
  // Each comment line is escaped before the lines are joined with <br>, so its text shows
  // literally and the breaks are the only markup.
  for (const QString& line : action->Comments()) comments.append(tavrin::EscapeMarkup(line));
  comments_->SetRichText(comments.join(QStringLiteral("<br>")));
}

void HelpWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refresh();
}

void HelpWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Each activation redraws the details from the selected action, so its texts are read again
  // rather than kept from the last selection.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ShowSelected();
}

void HelpWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}

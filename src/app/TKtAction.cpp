/*
 * Implements the part that all typed actions share. Toolkit triggers are routed into Trigger, and
 * the primary and secondary shortcuts are kept in the toolkit's single shortcut list. Watchers are
 * notified after an application, and the owning list is told of removal and of image changes.
 */
#include "app/TKtAction.h"

#include "app/TKtActionList.h"

namespace tavrin {

TKtAction::TKtAction(QObject* parent) : QAction(parent) {
  // Goes through the virtual Activated, which by default runs Trigger.
  connect(this, &QAction::triggered, this, [this] { Activated(); });
}

TKtAction::~TKtAction() {
  // Leaving the list on destruction keeps it from holding a pointer to a dead action.
  if (list_) list_->Remove(this);
}

void TKtAction::Activated() { Trigger(); }

void TKtAction::WatchApplied(QObject* context, std::function<void()> watcher) {
  watchers_.emplace_back(context, std::move(watcher));
}

void TKtAction::NotifyApplied() {
  // A watcher whose context was destroyed has a null QPointer and is dropped first.
  std::erase_if(watchers_, [](const auto& w) { return w.first.isNull(); });
  // A copy: a watcher may add another.
  const auto watchers = watchers_;
  for (const auto& [context, watcher] : watchers)
    if (context) watcher();
}

bool TKtAction::RegisterScript(script::Engine& engine) {
  // An empty script name counts as success.
  return scriptName_.isEmpty() || RegisterProcedures(engine);
}

void TKtAction::ClearBindings() {
  category_.clear();
  scriptName_.clear();
  primary_ = QKeySequence();
  secondary_.clear();
  PublishShortcuts();
}

void TKtAction::SetHint(const QString& hint) {
  setToolTip(hint);
  setStatusTip(hint);
}

void TKtAction::SetShortCut(const QKeySequence& primary) {
  primary_ = primary;
  PublishShortcuts();
}

void TKtAction::SetSecondaryShortcuts(const QList<QKeySequence>& secondary) {
  secondary_ = secondary;
  PublishShortcuts();
}

void TKtAction::PublishShortcuts() {
  // The toolkit keeps one list whose first entry is the primary shortcut;
  // an action may have secondary shortcuts without a primary one.
  QList<QKeySequence> all;
  // Empty sequences are skipped. With no primary and secondary {Ctrl+S}, the list is [Ctrl+S],
  // which the toolkit then treats as primary.
  if (!primary_.isEmpty()) all.append(primary_);
  for (const QKeySequence& s : secondary_)
    if (!s.isEmpty()) all.append(s);
  setShortcuts(all);
}

void TKtAction::SetAutoCheck(bool autoCheck) {
  autoCheck_ = autoCheck;
  // Check actions stay checkable whatever is passed here.
  if (Kind() != ActionKind::Check) setCheckable(autoCheck);
}

void TKtAction::SetImageIndex(int index) {
  // An unchanged index tells the list nothing.
  if (index == imageIndex_) return;
  imageIndex_ = index;
  if (list_) list_->ImageChanged(this);
}

const QString& TKtAction::VariablesOr(const QString& names) {
  // Variables set beforehand wins over the kind's default names.
  if (variables_.isEmpty()) variables_ = names;
  return variables_;
}

}  // namespace tavrin

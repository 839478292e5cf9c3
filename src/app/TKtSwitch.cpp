/*
 * Turns command-line arguments into queued entries and runs them. RegisterActions fills a table of
 * switch words, ParseArgument maps each argument to an action through Find or the default action,
 * and RunQueue applies the entries in order. ProcessCommandLine chains these for the first
 * activation, which InstallActivationHandler detects. RunArgument runs one argument on its own and
 * puts back the pending queue and the quit request afterwards. The executing_ flag keeps RunQueue
 * from starting again while the events it lets through are being handled.
 */
#include "app/TKtSwitch.h"

#include "app/TCheckAction.h"
#include "app/TKtActionList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace tavrin {
namespace {

// Without an application object there is no event loop to drain, so the call is skipped.
void ProcessPendingEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

TKtSwitch::TKtSwitch(QObject* parent) : QObject(parent) {}

TKtSwitch::~TKtSwitch() = default;

void TKtSwitch::RegisterActions(const TKtActionList& list) {
  // Nothing is deduplicated: a word registered twice keeps both entries, and Find returns the
  // earlier one.
  for (TKtAction* action : list.Actions()) table_.emplace_back(action->Switch(), action);
}

void TKtSwitch::UnregisterActions(const TKtActionList& list) {
  // Entries whose action was destroyed are dropped as well, whichever list they came from.
  std::erase_if(table_, [&list](const auto& entry) { return !entry.second || entry.second->ActionList() == &list; });
}

TKtAction* TKtSwitch::Find(const QString& word) const {
  for (const auto& [switchWord, action] : table_)
    if (action && !switchWord.isEmpty() && switchWord.compare(word, Qt::CaseInsensitive) == 0) return action;
  return nullptr;
}

void TKtSwitch::ParseArgument(const QString& argument) {
  TActionEx entry;
  QString word;
  const QChar first = argument.isEmpty() ? QChar() : argument.front();
  // Example: "/volume=5" gives word "volume", Value "5" and kind Value; "+mute" gives word "mute"
  // and kind On with an empty value.
  if (first == u'+' || first == u'-' || first == u'/') {
    entry.Kind = first == u'+' ? SwitchKind::On : first == u'-' ? SwitchKind::Off : SwitchKind::Value;
    const qsizetype equals = argument.indexOf(u'=');
    if (equals >= 0) {
      word = argument.mid(1, equals - 1);
      entry.Value = argument.mid(equals + 1);
    } else {
      word = argument.mid(1);
    }
    word = word.toLower();
  } else {
    entry.Kind = SwitchKind::Plain;
    entry.Value = argument;
  }
  // With no registered words nothing is queued, not even "/quit".
  if (table_.empty()) return;
  // Any prefix counts, so "+quit" and "-quit" also ask to close.
  if (word == u"quit") {
    quitRequested_ = true;
    return;
  }
  // An empty word means a plain argument or a bare prefix such as "/", and it goes to the default
  // action.
  entry.Action = word.isEmpty() ? default_.data() : Find(word);
  if (!entry.Action && !word.isEmpty()) {
    // A prefixed word that no action has is an argument of its own, such
    // as an absolute path ("/home/me/clip.avi"): the default action gets
    // all of it.
    entry.Action = default_;
    entry.Kind = SwitchKind::Plain;
    entry.Value = argument;
  }
  // Without a default action, plain arguments and unknown words are dropped.
  if (!entry.Action) return;
  queue_.push_back(std::move(entry));
}

void TKtSwitch::RunQueue() {
  // Events handled during a run may call RunQueue again; that nested call returns at once.
  if (executing_) return;
  executing_ = true;
  const auto done = qScopeGuard([this] { executing_ = false; });
  // The entries run from a copy: an action may parse further arguments.
  const std::vector<TActionEx> entries = queue_;
  for (const TActionEx& entry : entries) {
    ProcessPendingEvents();
    TKtAction* action = entry.Action;
    if (!action || !action->isEnabled()) continue;
    if (auto* check = dynamic_cast<TCheckAction*>(action)) {
      switch (entry.Kind) {
        case SwitchKind::On: check->SetChecked(true); break;
        case SwitchKind::Off: check->SetChecked(false); break;
        case SwitchKind::Value: check->SetChecked(!check->Checked()); break;
        case SwitchKind::Plain: break;
      }
    } else {
      action->ApplyText(entry.Value);
    }
    ProcessPendingEvents();
  }
  // Runs after every entry has had its turn, so closing never cuts the queue short.
  if (quitRequested_ && OnQuit) OnQuit();
}

bool TKtSwitch::RunArgument(const QString& argument) {
  std::vector<TActionEx> waiting;
  waiting.swap(queue_);
  // The quit flag is cleared before parsing and again after it, so a "quit" argument here never
  // reaches OnQuit inside RunQueue.
  const bool quit = std::exchange(quitRequested_, false);
  ParseArgument(argument);
  quitRequested_ = false;
  // Checked before running, because the entry's action may be disabled or destroyed by the run
  // itself.
  const bool runs = !queue_.empty() && queue_.front().Action && queue_.front().Action->isEnabled();
  RunQueue();
  queue_.swap(waiting);
  quitRequested_ = quit;
  return runs;
}

void TKtSwitch::ProcessCommandLine(const QStringList& arguments) {
  if (OnActivate) OnActivate();
  queue_.clear();
  quitRequested_ = false;
  for (const QString& argument : arguments) ParseArgument(argument);
  if (!queue_.empty())
    RunQueue();
  else if (OnNoCommandLine)
    OnNoCommandLine();
  // Nothing stays queued after the command line has run.
  queue_.clear();
}

void TKtSwitch::InstallActivationHandler() {
  if (!qGuiApp) return;
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    if (activated_) {
      if (OnActivate) OnActivate();
      return;
    }
    activated_ = true;
    // The program name is left out; OnActivate is called inside ProcessCommandLine for this first
    // activation.
    ProcessCommandLine(QCoreApplication::arguments().mid(1));
  });
}

}  // namespace tavrin

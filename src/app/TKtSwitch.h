#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace tavrin {

class TKtAction;
class TKtActionList;

// How a command-line argument reaches its action.
enum class SwitchKind {
  On = 0,     // "+word"
  Off = 1,    // "-word"
  Value = 2,  // "/word" or "/word=value": a value, or a toggle for a check action
  Plain = 3,  // anything else, such as a file name: goes to the default action
};

// One parsed command-line entry.
struct TActionEx {
  QPointer<TKtAction> Action;
  SwitchKind Kind = SwitchKind::Plain;
  QString Value;
};

// The command-line switch processor: switch words of the registered lists
// lead to their actions, which run in the order of the arguments once the
// application is first activated. GUI thread only.
class TKtSwitch : public QObject {
 public:
  explicit TKtSwitch(QObject* parent = nullptr);
  ~TKtSwitch() override;

  // Runs at every activation of the application, the first one included.
  std::function<void()> OnActivate;
  // The first activation found nothing to run.
  std::function<void()> OnNoCommandLine;
  // "/quit" was given and entries ran: the main window is to be closed.
  std::function<void()> OnQuit;

  // Receives plain arguments and unknown words; none by default.
  TKtAction* DefaultAction() const { return default_; }
  void SetDefaultAction(TKtAction* action) { default_ = action; }
  bool Executing() const { return executing_; }
  bool QuitRequested() const { return quitRequested_; }

  // Appends (switch word, action) for every action of the list, in list
  // order; an empty word is kept but never found.
  void RegisterActions(const TKtActionList& list);
  void UnregisterActions(const TKtActionList& list);
  // The first action registered with the word (ignoring case), or null:
  // whether an argument is an action word.
  TKtAction* Find(const QString& word) const;

  // Parses one argument and queues its entry when it leads to an action.
  // "/quit" queues nothing and asks to close after the queue ran. A word
  // that no action has makes the whole argument a plain one (a path).
  void ParseArgument(const QString& argument);
  const std::vector<TActionEx>& PendingQueue() const { return queue_; }
  // Runs the queued entries in order, letting GUI events run between them:
  // a check action is checked, unchecked or toggled (a plain entry leaves it
  // alone), any other action gets its value text. A disabled or destroyed
  // action is skipped.
  void RunQueue();

  // Parses one argument and runs its entry at once, leaving the queue as it
  // was: for a front end that runs each word only when the one before it
  // has finished its work. False when it leads to no action, or to one that
  // is disabled; "quit" is the caller's to handle.
  bool RunArgument(const QString& argument);

  // What the first activation does: OnActivate, then every argument parsed
  // and the queue run (or OnNoCommandLine when nothing was queued).
  void ProcessCommandLine(const QStringList& arguments);
  // Runs ProcessCommandLine with the application's arguments at its first
  // activation, and only OnActivate at later ones. Needs a GUI application.
  void InstallActivationHandler();

 private:
  std::vector<std::pair<QString, QPointer<TKtAction>>> table_;
  std::vector<TActionEx> queue_;
  QPointer<TKtAction> default_;
  bool quitRequested_ = false;
  bool executing_ = false;
  bool activated_ = false;
};

}  // namespace tavrin

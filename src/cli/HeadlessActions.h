#pragma once
// The actions of a headless run: the application manager and the main
// window's action list, with the values the preferences hold (read, never
// written), bound to the manager's switch processor and script host. An
// action that needs the window or the command engine says so on stderr.

#include "files/DisplaySettings.h"

#include <QString>

#include <memory>

namespace tavrin {
class TKtAction;
class TKtActionList;
class TKtAppliMan;
}  // namespace tavrin

namespace tavrin::cli {

class HeadlessActions {
 public:
  HeadlessActions();
  ~HeadlessActions();
  HeadlessActions(const HeadlessActions&) = delete;
  HeadlessActions& operator=(const HeadlessActions&) = delete;

  TKtAppliMan& Manager();
  TKtActionList& MainList();
  // By script name, in the manager's list, then the main list.
  TKtAction* FindByScriptName(const QString& name) const;
  // How many applied actions could not do their work here so far.
  int UnmetCount() const;
  // The display settings as the actions last applied them (stored values,
  // then --set, switch words and scripts).
  const TDisplaySettings& Display() const;

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

// The run's actions, made at first use (a GUI application must exist).
HeadlessActions& Headless();

// Destroys the run's actions, if they were made, when it goes out of scope:
// main keeps one, so that they go before the application does.
class HeadlessScope {
 public:
  HeadlessScope() = default;
  ~HeadlessScope();
  HeadlessScope(const HeadlessScope&) = delete;
  HeadlessScope& operator=(const HeadlessScope&) = delete;
};

}  // namespace tavrin::cli

#pragma once
#include <QPointer>
#include <QString>

#include <vector>

// What the help window lists: one page per registered name, each a sorted
// list of the typed actions of the lists registered under it, and for the
// selected action its name line, hint, declaration, switch line and
// comments (the line texts in tag markup).
namespace tavrin {

class TKtAction;
class TKtActionList;

enum class HelpOrder {
  Alphabetical,  // by script name
  Shortcut,      // by shortcut text ("zzz" for none), then script name
  Switch,        // by switch word ("zzz" for none), then script name
};

// One item of a page: the action and the script name it is listed under.
struct TActionObjet {
  QPointer<TKtAction> action;
  QString scriptName;
};

struct HelpPage {
  QString name;
  std::vector<TActionObjet> items;
  int selected = -1;
};

class HelpModel {
 public:
  static constexpr const char* kCaption = "Help for Shortcuts, Scripts and Macros";
  static constexpr const char* kListHint = "Click with the right button to sort";
  // The pop-up menu's entries, in the order of HelpOrder.
  static constexpr const char* kOrderCaptions[] = {"Alphabetical order", "Sort by Shortcuts", "Sort by Switch"};

  // Adds every typed action of the list to the page of that name (created
  // when new), sorts the page and selects its first item.
  void RegisterList(const QString& page, const TKtActionList& list);
  const std::vector<HelpPage>& Pages() const { return pages_; }

  HelpOrder Order() const { return order_; }
  // Sorts the items of every page; the selection follows its item.
  void SetOrder(HelpOrder order);
  void Select(int page, int item);
  // A double click: the item's action runs as from its menu entry.
  void TriggerItem(int page, int item) const;

  // The primary shortcut's text in the toolkit's portable names; empty
  // for none.
  static QString ShortcutText(const TKtAction& action);
  static QString SortKey(const TActionObjet& item, HelpOrder order);
  // The switch syntax, or empty when the action has no switch word.
  static QString SwitchText(TKtAction& action);
  // "name    <size 12><color Black>Ctrl+A</color></size>"
  static QString NameLine(const TKtAction& action);
  // "<i>Switch:    </i><B><color Navy><size 10>/a</size></color></B>", N/A
  // for none.
  static QString SwitchLine(TKtAction& action);

 private:
  void Sort(HelpPage& page) const;

  std::vector<HelpPage> pages_;
  HelpOrder order_ = HelpOrder::Alphabetical;
};

}  // namespace tavrin

/*
 * Keeps the help window's pages of actions, grouped under the name each list was registered with,
 * and gives each page a sort order and a selected item. RegisterList and SetOrder both re-sort a
 * page through Sort, which compares the keys from SortKey with Before; SetOrder also moves the
 * selection to where its action landed. The static helpers build the shortcut text, the switch
 * text and the tag-markup lines that the window shows for an action.
 */
#include "app/HelpModel.h"

#include "app/TKtAction.h"
#include "app/TKtActionList.h"

#include <algorithm>

namespace tavrin {
namespace {

// The key for an action with no shortcut or switch word, so that such actions sort after most
// keyed ones: "Ctrl+A" comes before "zzz" because 'c' comes before 'z' when case is ignored.
const QString kNone = QStringLiteral("zzz");

bool Before(const QString& a, const QString& b) {
  // A sorted list box ignores case; equal texts keep a fixed order.
  const int c = a.compare(b, Qt::CaseInsensitive);
  // Texts that differ only in case are ordered by their UTF-16 values: "Open" and "open" compare
  // equal ignoring case, then "Open" comes first because 'O' (0x4F) is less than 'o' (0x6F).
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

void HelpModel::RegisterList(const QString& name, const TKtActionList& list) {
  // A name that is already registered adds its actions to the existing page, and an action
  // registered twice is listed twice.
  auto page = std::find_if(pages_.begin(), pages_.end(), [&](const HelpPage& p) { return p.name == name; });
  if (page == pages_.end()) {
    pages_.push_back(HelpPage{name, {}, -1});
    page = pages_.end() - 1;
  }
  for (TKtAction* action : list.Actions()) page->items.push_back(TActionObjet{action, action->ScriptName()});
  Sort(*page);
  // Each registration resets the page's selection to its first item, even when another item was
  // selected before.
  page->selected = page->items.empty() ? -1 : 0;
}

void HelpModel::SetOrder(HelpOrder order) {
  order_ = order;
  for (HelpPage& page : pages_) {
    const bool any = page.selected >= 0 && page.selected < int(page.items.size());
    // The selected action is remembered by pointer before sorting, because its index changes when
    // the items move.
    const TKtAction* chosen = any ? page.items[page.selected].action.data() : nullptr;
    Sort(page);
    const auto it = std::find_if(page.items.begin(), page.items.end(),
                                 [chosen](const TActionObjet& i) { return i.action == chosen; });
    // If nothing was selected, or the action is gone, the selection falls back to the first item,
    // or to -1 on an empty page.
    page.selected = chosen && it != page.items.end() ? int(it - page.items.begin()) : page.items.empty() ? -1 : 0;
  }
}

void HelpModel::Select(int page, int item) {
  if (page < 0 || page >= int(pages_.size())) return;
  HelpPage& p = pages_[page];
  // An item index out of range is ignored, and the previous selection stays.
  if (item >= 0 && item < int(p.items.size())) p.selected = item;
}

void HelpModel::TriggerItem(int page, int item) const {
  if (page < 0 || page >= int(pages_.size())) return;
  const HelpPage& p = pages_[page];
  // The QPointer is null once its action has been destroyed, so a stale item does nothing.
  if (item < 0 || item >= int(p.items.size()) || !p.items[item].action) return;
  p.items[item].action->Trigger();
}

void HelpModel::Sort(HelpPage& page) const {
  // The stable sort keeps registration order only for items whose keys are identical, since Before
  // breaks ties that differ only in case.
  std::stable_sort(page.items.begin(), page.items.end(), [this](const TActionObjet& a, const TActionObjet& b) {
    return Before(SortKey(a, order_), SortKey(b, order_));
  });
}

QString HelpModel::ShortcutText(const TKtAction& action) {
  return action.ShortCut().toString(QKeySequence::PortableText);
}

QString HelpModel::SortKey(const TActionObjet& item, HelpOrder order) {
  // Alphabetical order, or an action that no longer exists, sorts by script name alone.
  if (order == HelpOrder::Alphabetical || !item.action) return item.scriptName;
  const QString key = order == HelpOrder::Shortcut ? ShortcutText(*item.action) : item.action->Switch();
  // The script name is appended so that equal keys sort by name: shortcut "F5" with name "Execute"
  // gives "F5Execute", and no shortcut gives "zzzExecute".
  return (key.isEmpty() ? kNone : key) + item.scriptName;
}

QString HelpModel::SwitchText(TKtAction& action) {
  // SwitchSyntax is only asked for when the action has a switch word; otherwise the text is empty.
  return action.Switch().isEmpty() ? QString() : action.SwitchSyntax();
}

QString HelpModel::NameLine(const TKtAction& action) {
  return action.ScriptName() + QStringLiteral("    <size 12><color Black>") + ShortcutText(action) +
         QStringLiteral("</color></size>");
}

QString HelpModel::SwitchLine(TKtAction& action) {
  const QString text = SwitchText(action);
  return QStringLiteral("<i>Switch:    </i><B><color Navy><size 10>") +
         (text.isEmpty() ? QStringLiteral("N/A") : text) + QStringLiteral("</size></color></B>");
}

}  // namespace tavrin

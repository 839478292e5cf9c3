/*
 * Prints every action of the help pages as plain text, page by page, in the order --actions-order
 * names. RunListActionsCommand sets that order on the headless manager's help model and then walks
 * its pages. ActionText builds each action's block from the help model's name and switch lines,
 * the script declaration, the hint and the comments. ValueText then adds the action's current
 * value for every kind but a command.
 */
#include "app/HelpModel.h"
#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TDoubleAction.h"
#include "app/TFontAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include "app/TRectAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "app/ValueText.h"
#include "base/Markup.h"
#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/ConsoleText.h"
#include "cli/HeadlessActions.h"

#include <optional>

namespace tavrin::cli {
namespace {

// An absent or empty value means alphabetical. Any other unknown word gives none, which the caller
// turns into a usage error.
std::optional<HelpOrder> OrderNamed(const QString& name) {
  if (name.isEmpty() || name == u"name") return HelpOrder::Alphabetical;
  if (name == u"shortcut") return HelpOrder::Shortcut;
  if (name == u"switch") return HelpOrder::Switch;
  return std::nullopt;
}

QString Bool(bool v) { return valuetext::ScriptBoolean(v); }

// The current value in the form --set takes; nothing for a command.
std::optional<QString> ValueText(const TKtAction& a) {
  switch (a.Kind()) {
    case ActionKind::Nope: return std::nullopt;
    case ActionKind::Check: return Bool(static_cast<const TCheckAction&>(a).Checked());
    case ActionKind::Boolean: return Bool(static_cast<const TBooleanAction&>(a).Value());
    case ActionKind::Integer: return QString::number(static_cast<const TIntegerAction&>(a).Value());
    case ActionKind::Double: return valuetext::ScriptNumber(static_cast<const TDoubleAction&>(a).Value());
    case ActionKind::Widestring: return static_cast<const TWidestringAction&>(a).Value();
    case ActionKind::WStrings: {
      QStringList quoted;
      // Each item is taken by value so that its quotes can be doubled in place; the items x and
      // y"z give "x","y""z".
      for (QString item : static_cast<const TWStringsAction&>(a).Value())
        quoted.append(u'"' + item.replace(u'"', QStringLiteral("\"\"")) + u'"');
      return quoted.join(u',');
    }
    case ActionKind::Font: {
      const KtFont& f = static_cast<const TFontAction&>(a).Value();
      // The colour is written as upper-case hex, padded to six digits and printed after a '$';
      // 0xFF gives $0000FF, so the text reads like "Sans 10pt $0000FF bold".
      const QString color = QString::number(quint32(f.Color), 16).toUpper().rightJustified(6, u'0');
      QString text = QStringLiteral("%1 %2pt $%3").arg(f.Name).arg(f.Size).arg(color);
      // Style words follow in this fixed order, each with a leading space, and only for the styles
      // that are on.
      const std::pair<bool, const char*> styles[] = {
          {f.Bold, " bold"}, {f.Italic, " italic"}, {f.Underline, " underline"}, {f.StrikeOut, " strikeout"}};
      for (const auto& [on, name] : styles)
        if (on) text += QLatin1String(name);
      return text;
    }
    case ActionKind::Rect: {
      const KtRect& r = static_cast<const TRectAction&>(a).Value();
      return QStringLiteral("(%1,%2,%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }
  }
  return std::nullopt;
}

// One action as the help window shows it: the name line, the declaration,
// the switch line, then the hint and comments when there are any, and the
// action's current value.
QString ActionText(TKtAction& action) {
  // The help model's lines are markup, so they are turned into plain text, and the name line's
  // surrounding blanks are trimmed.
  QString text = MarkupToPlainText(HelpModel::NameLine(action)).trimmed() + u'\n';
  // The declaration is split at CRLF breaks so that each of its lines gets the four-space indent.
  for (const QString& line : action.ScriptDeclaration().split(QStringLiteral("\r\n")))
    text += QStringLiteral("    ") + line + u'\n';
  text += QStringLiteral("    ") + MarkupToPlainText(HelpModel::SwitchLine(action)) + u'\n';
  if (!action.Hint().isEmpty()) text += QStringLiteral("    ") + action.Hint() + u'\n';
  for (const QString& comment : action.Comments()) text += QStringLiteral("    ") + comment + u'\n';
  if (const std::optional<QString> value = ValueText(action)) text += QStringLiteral("    Value: ") + *value + u'\n';
  return text;
}

}  // namespace

int RunListActionsCommand(const CliArgs& args) {
  const std::optional<HelpOrder> order = OrderNamed(args.Value("--actions-order"));
  if (!order) {
    PrintErr(QStringLiteral("--actions-order takes name, shortcut or switch, not '%1'")
                 .arg(args.Value("--actions-order")));
    return kExitUsage;
  }
  // The order is set before Pages() is read, because the pages come back sorted in it.
  HelpModel& help = Headless().Manager().Help();
  help.SetOrder(*order);
  QString out;
  for (const HelpPage& page : help.Pages()) {
    out += u'[' + page.name + QStringLiteral("]\n");
    // Items without an action are skipped, and each action's block is followed by a blank line.
    for (const TActionObjet& item : page.items)
      if (item.action) out += ActionText(*item.action) + u'\n';
  }
  PrintOut(out);
  return kExitDone;
}

}  // namespace tavrin::cli

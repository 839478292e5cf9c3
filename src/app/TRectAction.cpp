/*
 * Implements the rectangle action. The script procedure and recorded lines pass left, right, top
 * and bottom in that order, while the command-line text is "(left,top,right,bottom)".
 */
#include "app/TRectAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {
namespace {

const QString kDeclaredNames = QStringLiteral("left,right,top,bottom");

}  // namespace

TRectAction::TRectAction(QObject* parent) : TValueAction(KtRect{}, parent) {}

bool TRectAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TRectAction& a, std::span<script::Value> args) {
                                 // Arguments arrive in declaration order left, right, top, bottom,
                                 // so index 1 is Right and index 2 is Top.
                                 a.SetValue(KtRect{.Left = qint32(args[0].ToInteger()),
                                                   .Top = qint32(args[2].ToInteger()),
                                                   .Right = qint32(args[1].ToInteger()),
                                                   .Bottom = qint32(args[3].ToInteger())});
                               });
}

QString TRectAction::ScriptDeclaration() {
  // The procedure takes four integers whatever Variables holds: when the
  // switch syntax named the value first ("aRect"), the declaration keeps
  // its four names so that it still matches what the procedure receives.
  const QString& names = VariablesOr(kDeclaredNames);
  // Example: with Variables "aRect" there are no commas, so the declaration becomes "procedure
  // Name(const left,right,top,bottom:integer);".
  return "procedure " + ScriptName() + "(const " + (names.count(u',') == 3 ? names : kDeclaredNames) +
         ":integer);";
}

QString TRectAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr(QStringLiteral("aRect")); }

void TRectAction::ApplyText(const QString& text) {
  const QString t = text.trimmed();
  // Text without both parentheses or with fewer than three commas leaves the value unchanged.
  if (!t.startsWith(u'(') || !t.endsWith(u')') || t.count(u',') < 3) return;
  const qsizetype c1 = t.indexOf(u',');
  const qsizetype c2 = t.indexOf(u',', c1 + 1);
  const qsizetype c3 = t.indexOf(u',', c2 + 1);
  auto part = [&t](qsizetype from, qsizetype to) {
    // Each part lies strictly between two delimiters. A part that does not parse becomes 0, so
    // "(1,x,3,4)" gives Top 0.
    return valuetext::ParseInteger(QStringView(t).mid(from + 1, to - from - 1)).value_or(0);
  };
  SetValue(KtRect{.Left = part(0, c1),
                  .Top = part(c1, c2),
                  .Right = part(c2, c3),
                  .Bottom = part(c3, t.size() - 1)});
}

QString TRectAction::RecordedLine() const {
  const KtRect& r = Value();
  // Written in the script procedure's order, with Right before Top, so replaying the line sets the
  // same rectangle.
  return "    " + ScriptName() + "(" + QString::number(r.Left) + "," + QString::number(r.Right) + "," +
         QString::number(r.Top) + "," + QString::number(r.Bottom) + ");";
}

}  // namespace tavrin

/*
 * Gives a font setting a seven-argument script procedure: name, size, colour and four style flags.
 * Recording writes the value back in the same order. The command-line text form is ignored, so the
 * font changes only through a script or SetValue.
 */
#include "app/TFontAction.h"

#include "app/ScriptBinding.h"
#include "app/ValueText.h"

namespace tavrin {

TFontAction::TFontAction(QObject* parent) : TValueAction(KtFont::ToolkitDefault(), parent) {}

bool TFontAction::RegisterProcedures(script::Engine& engine) {
  return RegisterActionRoutine(engine, ScriptDeclaration(), this,
                               [](TFontAction& a, std::span<script::Value> args) {
                                 // The font starts from FreshValue, the toolkit default, instead
                                 // of the current value. Any field not set below therefore takes
                                 // the default.
                                 KtFont font = a.FreshValue();
                                 font.Name = args[0].ToString();
                                 // Size and colour are cut to 32 bits by the cast.
                                 font.Size = qint32(args[1].ToInteger());
                                 font.Color = qint32(args[2].ToInteger());
                                 font.Bold = args[3].ToBoolean();
                                 font.Italic = args[4].ToBoolean();
                                 font.Underline = args[5].ToBoolean();
                                 font.StrikeOut = args[6].ToBoolean();
                                 a.SetValue(font);
                               });
}

// The parameter names are fixed here; Variables only names the switch value.
QString TFontAction::ScriptDeclaration() {
  VariablesOr("aFont");
  return "procedure " + ScriptName() +
         "(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;isUnderline:Boolean;"
         "isStrikeOut:Boolean);";
}

QString TFontAction::SwitchSyntax() { return "/" + Switch() + "=" + VariablesOr("aFont"); }

void TFontAction::ApplyText(const QString&) {}

QString TFontAction::RecordedLine() const {
  using valuetext::ScriptBoolean;
  const KtFont& f = Value();
  // The colour as the script's hexadecimal literal of its 32-bit pattern.
  const QString color = QString::number(quint32(f.Color), 16).toUpper().rightJustified(6, u'0');
  return "    " + ScriptName() + "(" + valuetext::ScriptString(f.Name) + ", " + QString::number(f.Size) + ", $" +
         color + ", " + ScriptBoolean(f.Bold) + ", " + ScriptBoolean(f.Italic) + ", " + ScriptBoolean(f.Underline) +
         ", " + ScriptBoolean(f.StrikeOut) + ");";
}

}  // namespace tavrin

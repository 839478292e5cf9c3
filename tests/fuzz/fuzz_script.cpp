// The script compiler and interpreter on arbitrary input, read three ways:
// as script text as it is; as a token program, each byte picking one token
// of the language (so that random bytes reach the parser and the type
// checker rather than stopping in the lexer); and as a statement program,
// each byte picking a statement or a statement opener (so that most inputs
// compile and the interpreter's paths run). Whatever compiles runs with a
// small step budget and text limit; any outcome but a crash, a hang or a
// sanitizer report is fine.
#include "script/Engine.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

using namespace tavrin::script;

const char* const kTokens[] = {
    "begin ", "end ", ";", ":=", "if ", "then ", "else ", "while ", "do ", "repeat ", "until ", "for ", "to ",
    "downto ", "case ", "of ", ":", ",", "(", ")", "[", "]", "..", ".", "+", "-", "*", "/", " div ", " mod ",
    " and ", " or ", " xor ", " not ", " shl ", " shr ", "=", "<>", "<", ">=", " in ", "i ", "s ", "a ", "r ",
    "r.x ", "e ", "d ", "1 ", "0 ", "255 ", "9223372036854775807 ", "2.5 ", "'x' ", "'' ", "#65 ", "True ",
    "exit ", "break ", "continue ", "Emit(", "Length(", "Copy(", "IntToStr(", "Format(", "SetLength(", "Inc(",
    "F(", "P(", "{$IFDEF X}", "{$ELSE}", "{$ENDIF}", "{$DEFINE X}", "const ", "var ", "type ", "procedure ",
    "function ", "array ", "record ", "set ", "exit(", "High(", "Ord(", "Chr(", "s[", "a[", "taCenter ",
    "[biHelp] ", "icons ", "Integer ", "string ", "StrToInt(", "Round(", "Pos(", "Delete(", "'%d %s' ", "-1 ",
    "Byte(", "TAlignment(", "Result ", "Abs(", "Trim(", "UpperCase(", "Low(", "[1, 2] ", "['a'..'z'] ",
};

const char* const kStatements[] = {
    "i := i + 1;", "s := s + 'x';", "if i > 3 then i := 0 else i := i * 2;", "while i < 10 do Inc(i);",
    "repeat Dec(i) until i < 0;", "for i := 0 to 3 do s := s + IntToStr(i);",
    "case i of 0: s := ''; 1..3: Inc(i); else i := F(i); end;", "SetLength(a, i mod 5);", "a[i] := i;",
    "s := Copy(s, i, 2);", "r.x := i div (i - 1);", "e := TAlignment(i mod 3);", "icons := icons + [biHelp];",
    "d := d / 3 + i;", "P(i);", "Emit([i, s, d, e in [taCenter], Length(a), biHelp in icons]);",
    "s := Format('%d %s %5.2f', [i, s, d]);", "i := Pos('x', s) shl 2;", "Exit;", "i := Round(d * 1e10);",
    "Twice(s);", "i := StrToIntDef(s, -1);", "for i := High(a) downto Low(a) do a[i] := a[i] + 1;",
    "s[i] := 'y';", "Delete(s, i, 2);", "Insert('ab', s, i);", "i := i mod 7 - 3;", "break;", "continue;",
    "r.y := r.x * i; g.D4[i mod 8] := i;", "d := StrToFloat(s);", "i := F(i mod 50);", "s := UpperCase(s) + Chr(i);",
    "begin", "end;", "if i < 5 then", "while i < 100 do", "for i := 1 to 3 do", "repeat", "until i > 2;",
    "if s <> '' then begin", "else", "{$IFDEF X}", "{$ENDIF}", "{$DEFINE X}",
};

const char kPrelude[] =
    "type TR = record x, y: Integer; end;\n"
    "var i: Integer; s: string; a: array of Integer; r: TR; e: TAlignment; icons: TBorderIcons; d: Double;\n"
    "  g: TGUID;\n"
    "function F(n: Integer): Integer; begin Result := n; if n > 0 then Result := F(n - 1) + 1; end;\n"
    "procedure P(var v: Integer); begin Inc(v); end;\n"
    "begin\n";

Engine& TheEngine() {
  static Engine* engine = [] {
    auto* e = new Engine;
    e->RegisterRoutine("procedure Emit(const v: array of const);", [](std::span<Value>) { return Value(); });
    // A host routine with a var parameter; like any host routine it keeps its own output bounded.
    e->RegisterRoutine("function Twice(var s: string): Integer;", [](std::span<Value> a) {
      if (a[0].ToString().size() < 4096) a[0] = Value(a[0].ToString() + a[0].ToString());
      return Value(a[0].ToString().size());
    });
    e->RegisterType("TAlignment", "(taLeftJustify, taRightJustify, taCenter)");
    e->RegisterType("TBorderIcon", "(biSystemMenu, biMinimize, biMaximize, biHelp)");
    e->RegisterType("TBorderIcons", "set of TBorderIcon");
    e->RegisterType("TGUID", "record D1: LongWord; D2: Word; D3: Word; D4: array[0..7] of Byte; end;");
    e->RegisterConstant("clMoneyGreen", "Integer", Value(12639424));
    return e;
  }();
  return *engine;
}

void CompileAndRun(const QString& text) {
  Engine& engine = TheEngine();
  if (!engine.Compile(text)) return;
  RunOptions options;
  options.maxSteps = 5000;
  options.maxTextLength = 1 << 16;
  engine.Run(options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CompileAndRun(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

  const auto program = [&](const char* const* pieces, std::size_t count, const char* separator) {
    QString text = QString::fromLatin1(kPrelude);
    for (std::size_t i = 0; i < size && i < 4096; ++i) {
      text += QLatin1String(pieces[data[i] % count]);
      text += QLatin1String(separator);
    }
    return text + QLatin1String("\nend.");
  };
  CompileAndRun(program(kTokens, std::size(kTokens), ""));
  CompileAndRun(program(kStatements, std::size(kStatements), "\n"));
  return 0;
}

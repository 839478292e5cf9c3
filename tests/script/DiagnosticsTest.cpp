/*
 * Checks the messages the engine gives when a script fails, against their exact text or a telling
 * part of it. Each test builds a table of cases and runs each one through the fixture's Execute or
 * Body. It then compares the first compiler message or the run's error, so every case pins down
 * both the fault and the line and column it points at. Compile errors read "[Error] (line:col):
 * text" and run-time ones read "[Runtime Error] (line:col): text". Further cases cover the
 * preprocessor, the budgets that stop runaway runs, and the nesting and size limits that reject
 * oversized texts.
 */
#include "ScriptFixture.h"

#include <QDeadlineTimer>

namespace tavrin::script::test {
namespace {

// One table row: name labels the case in SCOPED_TRACE output, source is the whole script and
// message is the exact string expected back. The preprocessor test reuses the row with message
// holding Body's result, which is either the emitted text or an error.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* message;
};

TEST_F(ScriptTest, CompileErrorsGiveLineAndColumn) {
  const ErrorCase cases[] = {
      {"unknown identifier", "begin\n  x := 1;\nend.", "[Error] (2:3): Unknown identifier 'x'"},
      {"missing semicolon", "begin\n  Emit(['a'])\n  Emit(['b']);\nend.",
       "[Error] (3:3): ';' expected but identifier 'Emit' found"},
      {"missing end", "begin\n  Emit([1]);\n", "[Error] (3:1): 'end' expected but end of file found"},
      {"missing final dot", "begin\nend", "[Error] (2:4): '.' expected but end of file found"},
      {"incompatible assignment", "var i: Integer;\nbegin\n  i := 'ab';\nend.",
       "[Error] (3:8): Incompatible types: 'Integer' and 'String'"},
      {"operator on wrong types", "begin\n  Emit([1 + 'a']);\nend.",
       "[Error] (2:11): Operator '+' not applicable to 'Int64' and 'Char'"},
      {"unterminated string", "begin\n  Emit(['abc]);\nend.", "[Error] (2:9): Unterminated string"},
      {"unterminated comment", "begin { never closed\nend.", "[Error] (1:7): Unterminated comment"},
      {"invalid character", "begin\n  Emit([1 ? 2]);\nend.", "[Error] (2:11): Invalid character '?'"},
      {"constant division by zero", "const Bad = 1 div 0;\nbegin\nend.", "[Error] (1:15): Division by zero"},
      {"procedure used as a value", "procedure P;\nbegin\nend;\nbegin\n  Emit([P]);\nend.",
       "[Error] (5:9): 'P' is a procedure and gives no value"},
      {"too many parameters", "begin\n  Emit([1], 2);\nend.", "[Error] (2:13): Too many actual parameters"},
      {"not enough parameters", "begin\n  Emit;\nend.", "[Error] (2:3): Not enough actual parameters"},
      {"break outside a loop", "begin\n  Break;\nend.", "[Error] (2:3): BREAK or CONTINUE outside of loop"},
      {"duplicate variable", "var i: Integer;\n    i: string;\nbegin\nend.", "[Error] (2:5): Duplicate identifier 'i'"},
      {"assignment to a const parameter", "procedure P(const a: Integer);\nbegin\n  a := 1;\nend;\nbegin\nend.",
       "[Error] (3:5): Left side cannot be assigned to"},
      {"assignment to a constant", "const C = 1;\nbegin\n  C := 2;\nend.", "[Error] (3:5): Left side cannot be assigned to"},
      {"var argument must be a variable", "procedure P(var a: Integer);\nbegin\nend;\nbegin\n  P(1 + 2);\nend.",
       "[Error] (5:5): Variable required"},
      {"unsatisfied forward", "procedure F; forward;\nbegin\nend.",
       "[Error] (1:11): Unsatisfied forward declaration 'F'"},
      {"integer literal too large", "begin\n  Emit([99999999999999999999]);\nend.",
       "[Error] (2:9): Integer constant too large"},
      {"unsupported construct", "begin\n  with x do;\nend.",
       "[Error] (2:3): 'with' is not supported by this script language"},
      {"condition must be boolean", "begin\n  if 1 then;\nend.", "[Error] (2:6): Incompatible types: 'Boolean' and 'Int64'"},
      {"unknown field", "type TR = record a: Integer; end;\nvar r: TR;\nbegin\n  r.b := 1;\nend.",
       "[Error] (4:4): Unknown field 'b'"},
      {"index on a number", "var i: Integer;\nbegin\n  i[1] := 2;\nend.", "[Error] (3:4): Array type required"},
      {"nested routine", "procedure A;\n  procedure B;\n  begin end;\nbegin end;\nbegin\nend.",
       "[Error] (2:3): Nested routines are not supported"},
      {"type used as a value", "begin\n  Emit([Integer]);\nend.", "[Error] (2:9): 'Integer' is a type, not a value"},
      {"expression as a statement", "var i: Integer;\nbegin\n  i;\nend.", "[Error] (3:4): ':=' expected but ';' found"},
      {"set of a large type", "type S = set of Integer;\nbegin\nend.",
       "[Error] (1:10): Sets may only have at most 256 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Execute(c.source);
    EXPECT_FALSE(o.compiled);
    EXPECT_EQ(o.compileMessage, c.message);
    // A failed compile must leave the engine marked uncompiled; that state is what makes the Run
    // after the loop refuse to start.
    EXPECT_FALSE(engine.IsCompiled());
  }
  // Run with no successful compile behind it returns this error text in its result.
  EXPECT_EQ(engine.Run().error, "The script is not compiled");
}

// The position is that of the operator or bracket that failed: div starts at column 11 in "
// Emit([1 div i]);", and the bracket sits at column 4 in "  a[i] := 1;". Divisors and indexes are
// read from variables, because a constant division by zero is already rejected by the compiler, as
// the previous test shows.
TEST_F(ScriptTest, RuntimeErrorsGiveTheirTextAndPosition) {
  const ErrorCase cases[] = {
      {"integer division by zero", "var i: Integer;\nbegin\n  i := 0;\n  Emit([1 div i]);\nend.",
       "[Runtime Error] (4:11): Division by zero"},
      {"modulo by zero", "var i: Integer;\nbegin\n  Emit([5 mod i]);\nend.", "[Runtime Error] (3:11): Division by zero"},
      {"float division by zero", "var d: Double;\nbegin\n  Emit([1 / d]);\nend.",
       "[Runtime Error] (3:11): Division by zero"},
      {"static array index", "var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.",
       "[Runtime Error] (4:4): Index 4 out of range 1..3"},
      {"text index", "var s: string;\nbegin\n  s := 'ab';\n  Emit([s[3]]);\nend.",
       "[Runtime Error] (4:10): Index 3 out of range 1..2"},
      {"empty dynamic array", "var a: array of Integer;\nbegin\n  Emit([a[0]]);\nend.",
       "[Runtime Error] (3:10): Index 0 out of range: empty"},
      {"bad integer text", "begin\n  Emit([StrToInt('12a')]);\nend.",
       "[Runtime Error] (2:9): '12a' is not a valid integer value"},
      {"bad float text", "begin\n  Emit([StrToFloat('')]);\nend.",
       "[Runtime Error] (2:9): '' is not a valid floating point value"},
      {"format mismatch", "begin\n  Emit([Format('%d', ['x'])]);\nend.",
       "[Runtime Error] (2:9): Format '%d' invalid or incompatible with argument"},
      {"format without argument", "begin\n  Emit([Format('%s %s', ['x'])]);\nend.",
       "[Runtime Error] (2:9): Format '%s' invalid or incompatible with argument"},
      {"round out of range", "begin\n  Emit([Round(1e30)]);\nend.",
       "[Runtime Error] (2:9): Invalid floating point operation"},
      {"endless recursion", "procedure R;\nbegin\n  R;\nend;\nbegin\n  R;\nend.",
       "[Runtime Error] (3:3): Stack overflow: too many nested calls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Execute(c.source);
    // ASSERT rather than EXPECT, because a case that does not compile has no run error to compare;
    // the test stops there and prints the compiler message.
    ASSERT_TRUE(o.compiled) << o.compileMessage.toStdString();
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.run.error, c.message);
  }
}

TEST_F(ScriptTest, PreprocessorSelectsText) {
  // HOST is predefined for every compile of this engine; the "host defines" case finds it spelt in
  // lowercase because symbols ignore case.
  engine.SetDefines({"HOST"});
  const ErrorCase cases[] = {
      {"define and ifdef", "{$DEFINE X}{$IFDEF X}Emit(['a']);{$ELSE}Emit(['b']);{$ENDIF}", "a"},
      {"ifndef", "{$IFNDEF X}Emit(['a']);{$ELSE}Emit(['b']);{$ENDIF}", "a"},
      {"undef", "{$DEFINE X}{$UNDEF X}{$IFDEF X}Emit(['a']);{$ENDIF}Emit(['end']);", "end"},
      {"symbols ignore case", "{$define Debug}{$ifdef DEBUG}Emit(['d']);{$endif}", "d"},
      {"host defines", "{$IFDEF host}Emit(['host']);{$ENDIF}", "host"},
      {"nested conditions",
       "{$DEFINE A}{$IFDEF A}{$IFDEF B}Emit(['ab']);{$ELSE}Emit(['a only']);{$ENDIF}{$ELSE}Emit(['none']);{$ENDIF}",
       "a only"},
      {"defines in inactive text do nothing", "{$IFDEF NO}{$DEFINE Y}{$ENDIF}{$IFDEF Y}Emit(['y']);{$ENDIF}Emit(['.']);",
       "."},
      {"inactive text is not read", "{$IFDEF NO} it's not code {$R+} ( {$ENDIF}Emit(['ok']);", "ok"},
      {"missing endif", "{$IFDEF X}\nEmit(['a']);", "[Error] (3:1): Missing {$ENDIF}"},
      {"misplaced else", "{$ELSE}", "[Error] (3:1): Misplaced {$ELSE}"},
      {"second else", "{$IFDEF X}{$ELSE}{$ELSE}{$ENDIF}", "[Error] (3:18): Misplaced {$ELSE}"},
      {"misplaced endif", "Emit([1]); {$ENDIF}", "[Error] (3:12): Misplaced {$ENDIF}"},
      {"unknown directive", "{$R+}", "[Error] (3:1): Unknown directive {$R}"},
      {"symbol missing", "{$IFDEF}{$ENDIF}", "[Error] (3:1): Symbol expected after {$IFDEF}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Body(c.source), c.message);
  }
}

TEST_F(ScriptTest, NewScriptTemplateKeepsLineNumbersForMessages) {
  const Outcome o = Execute(
      "//Write a script between begin and end.\n"
      "//Don't forget to finish each command by ;\n"
      "begin\n"
      "  Emit([undefinedName]);\n"
      "end.");
  EXPECT_EQ(o.compileMessage, "[Error] (4:9): Unknown identifier 'undefinedName'");
}

TEST_F(ScriptTest, RunawayScriptsStop) {
  RunOptions budget;
  // A budget of 1000 steps stops both endless loops. The message names the statement that was
  // running: column 17 is the empty body after "do", and column 3 is the repeat keyword.
  budget.maxSteps = 1000;
  EXPECT_EQ(Execute("begin\n  while True do ;\nend.", budget).run.error,
            "[Runtime Error] (2:17): Script stopped after 1000 steps");
  EXPECT_EQ(Execute("begin\n  repeat until False;\nend.", budget).run.error,
            "[Runtime Error] (2:3): Script stopped after 1000 steps");

  RunOptions cancel;
  int asked = 0;
  // The callback answers true only on its third call; asked ending at exactly 3 shows that polling
  // stops as soon as the engine is told to cancel.
  cancel.cancelled = [&] { return ++asked == 3; };
  EXPECT_EQ(Execute("var i: Integer;\nbegin\n  while True do i := i + 1;\nend.", cancel).run.error,
            "[Runtime Error] (3:17): Script cancelled");
  EXPECT_EQ(asked, 3);

  RunOptions small;
  // With a limit of 100, s doubles through 1, 2, 4 ... 64, and the next step makes 128 items, the
  // first length past the limit. The position, column 24, is the + that built it.
  small.maxTextLength = 100;
  EXPECT_EQ(Execute("var s: string;\nbegin\n  s := 'x';\n  while True do s := s + s;\nend.", small).run.error,
            "[Runtime Error] (4:24): Out of memory: a text or list of 128 items is longer than the limit of 100");
  // A huge SetLength and a Format width of 999999999 are measured against the same limit, and both
  // end in an error that names it.
  EXPECT_TRUE(Execute("var a: array of Integer;\nbegin\n  SetLength(a, 1000000000);\nend.", small)
                  .run.error.contains("longer than the limit"));
  EXPECT_TRUE(Execute("begin\n  Emit([Format('%999999999d', [1])]);\nend.", small).run.error.contains("limit"));
}

// Each text is built by repeating a piece up to 100000 times. Compiling it must fail with a
// message that contains the expected part.
TEST_F(ScriptTest, HostileTextsFailCleanly) {
  // repeat(piece, n) gives n copies of piece one after another: repeat("(", 3) is "(((".
  const auto repeat = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
  const struct {
    const char* name;
    QString source;
    const char* message;  // part of the compiler's message
  } cases[] = {
      {"deep parentheses", "begin Emit([" + repeat("(", 100000) + "1" + repeat(")", 100000) + "]); end.",
       "Nesting too deep"},
      {"deep blocks", repeat("begin ", 100000) + repeat("end; ", 100000) + "end.", "Nesting too deep"},
      {"deep unary operators", "begin Emit([" + repeat("not ", 100000) + "True]); end.", "Nesting too deep"},
      {"long operator chain", "var i: Integer;\nbegin i := i" + repeat(" + i", 50000) + "; end.",
       "Expression too complex"},
      {"deep type nesting", "type T = " + repeat("array of ", 100000) + "Integer;\nbegin end.", "Nesting too deep"},
      {"deep conditionals", repeat("{$IFDEF A}", 100000) + "begin end.", "Missing {$ENDIF}"},
      {"huge static array", "var a: array[0..9223372036854775807] of Integer;\nbegin end.", "Array too large"},
      {"huge nested array", "var a: array[0..60000] of array[0..60000] of Byte;\nbegin end.", "Array too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Execute(c.source);
    EXPECT_FALSE(o.compiled);
    EXPECT_TRUE(o.compileMessage.contains(c.message)) << o.compileMessage.toStdString();
  }
  // A deep expression in each of many nested calls stops before the native stack runs out.
  const Outcome deep = Execute("function F(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0 else Result := F(n - 1)" +
                               repeat(" + 1", 900) + ";\nend;\nbegin\n  F(100000);\nend.");
  ASSERT_TRUE(deep.compiled) << deep.compileMessage.toStdString();
  EXPECT_EQ(deep.run.error, "[Runtime Error] (3:44): Stack overflow: too many nested calls");
  // Long but legal texts work.
  const QString big(1 << 20, 'x');
  // Two literals of 1 << 20 characters each join into a text of 2 << 20 = 2097152 characters,
  // which Length reports.
  EXPECT_EQ(Body("Emit([Length('" + big + "' + '" + big + "')]);"), QString::number(2 << 20));
  // One 'a' plus 900 more pieces gives 901. A chain of this length is accepted, while the
  // 50000-term chain above is rejected as too complex.
  const QString chain = "'a'" + repeat(" + 'a'", 900);
  EXPECT_EQ(Body("Emit([Length(" + chain + ")]);"), "901");
}

}  // namespace
}  // namespace tavrin::script::test

/*
 * Evaluates single expressions. Each case becomes the argument list of Emit in a three-line
 * program, which is then run, and its one emitted line is compared with the expected text. Cases
 * are grouped by area: arithmetic and precedence, boolean logic, texts, conversions and Format,
 * the in operator, and several values in one Emit.
 */
#include "ScriptFixture.h"

namespace tavrin::script::test {
namespace {

struct ExpressionCase {
  const char* expression;
  const char* expected;  // Emit's text of the value
};

void ExpectAll(ScriptTest& t, std::initializer_list<ExpressionCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const QString script = QStringLiteral("begin\n  Emit([%1]);\nend.").arg(QString::fromUtf8(c.expression));
    const Outcome o = t.Execute(script);
    ASSERT_TRUE(o.compiled) << o.compileMessage.toStdString();
    ASSERT_TRUE(o.ran) << o.run.error.toStdString();
    ASSERT_EQ(o.lines.size(), 1);
    EXPECT_EQ(o.lines[0], QString::fromUtf8(c.expected));
  }
}

// -1 has all 64 bits set, so a logical shift right by 60 leaves four ones, which is 15. not 0
// flips every bit of 0, giving -1. Reals print without trailing zeros (2 * 0.5 gives 1), with 15
// significant digits for 1 / 3, and in exponent form for 1e20 and 0.00001.
TEST_F(ScriptTest, ArithmeticFollowsPascalPrecedence) {
  ExpectAll(*this, {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 4 - 3", "3"},  // left to right
      {"-2 * 3", "-6"},
      {"2 - -3", "5"},
      {"7 div 2", "3"},
      {"-7 div 2", "-3"},  // truncates toward zero
      {"-7 mod 2", "-1"},  // takes the dividend's sign
      {"7 mod -2", "1"},
      {"7 / 2", "3.5"},    // "/" always gives a double
      {"1 / 3", "0.333333333333333"},
      {"2 * 0.5", "1"},
      {"1 + 2 * 3 = 7", "True"},  // comparisons bind loosest
      {"$FF + 1", "256"},
      {"1 shl 10", "1024"},
      {"-1 shr 60", "15"},  // a logical shift of the 64-bit pattern
      {"5 and 3", "1"},
      {"5 or 3", "7"},
      {"5 xor 3", "6"},
      {"not 0", "-1"},
      {"9223372036854775807 + 1", "-9223372036854775808"},  // 64-bit wrap, not undefined
      {"Abs(-5)", "5"},
      {"Abs(-2.5)", "2.5"},
      {"1e20", "1E20"},
      {"0.00001", "1E-5"},
      {"1.5e-3 * 2", "0.003"},
  });
}

// The divisor comes from StrToInt('0'), so the zero is known only at run time. Had the and
// evaluated its right side, the run would fail with division by zero, and ExpectAll's ASSERT on
// o.ran would stop the test.
TEST_F(ScriptTest, BooleansShortCircuitAndCompare) {
  ExpectAll(*this, {
      {"True and not False", "True"},
      {"(1 < 2) and (2 < 3)", "True"},
      {"(1 > 2) or (3 <> 3)", "False"},
      {"True xor True", "False"},
      {"1 = 1.0", "True"},
      {"2 >= 2.5", "False"},
      {"False < True", "True"},
      {"(1 > 2) and (1 div StrToInt('0') = 0)", "False"},  // the right side is never evaluated
  });
}

// Characters compare by code, so 'B' (66) is below 'a' (97). Copy clamps a start below 1 and a
// count past the end, and a start past the end gives the empty text.
TEST_F(ScriptTest, TextsAndCharacters) {
  ExpectAll(*this, {
      {"'abc' + 'def'", "abcdef"},
      {"'it''s'", "it's"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#66", "AB"},
      {"#$41", "A"},
      {"'a' + 'b'", "ab"},  // two characters join into a text
      {"'abc' < 'abd'", "True"},
      {"'B' > 'a'", "False"},  // by character code
      {"'a' < 'ab'", "True"},
      {"'x' = 'x'", "True"},
      {"''", ""},
      {"'Vidéo'", "Vidéo"},
      {"Length('hello')", "5"},
      {"Length('')", "0"},
      {"Copy('hello', 2, 3)", "ell"},
      {"Copy('hello', 0, 2)", "he"},
      {"Copy('hello', 4, 100)", "lo"},
      {"Copy('hello', 9, 1)", ""},
      {"Pos('ll', 'hello')", "3"},
      {"Pos('z', 'hello')", "0"},
      {"UpperCase('été')", "ÉTÉ"},
      {"LowerCase('ABC')", "abc"},
      {"Trim('  x y  ')", "x y"},
      {"Ord('A')", "65"},
      {"Chr(66)", "B"},
      {"'hello'[2]", "e"},
  });
}

// Narrowing casts keep the low bits: Byte(300) is 300 - 256 = 44, and Integer($FFFFFFFF) reads 32
// set bits as -1. In Format, %1:s picks the argument at index 1, so '%1:s %0:s' with ['a', 'b']
// gives "b a".
TEST_F(ScriptTest, ConversionsAndFormat) {
  ExpectAll(*this, {
      {"IntToStr(42) + 'x'", "42x"},
      {"StrToInt(' -12 ')", "-12"},
      {"StrToInt('$1F')", "31"},
      {"StrToIntDef('x', 7)", "7"},
      {"FloatToStr(2.5)", "2.5"},
      {"FloatToStr(1 / 4)", "0.25"},
      {"StrToFloat('1.25') * 2", "2.5"},
      {"IntToHex(255, 4)", "00FF"},
      {"Format('%d-%s-%.2f-%5d|%-3s|', [7, 'ab', 3.14159, 42, 'x'])", "7-ab-3.14-   42|x  |"},
      {"Format('%x %e %n %%', [255, 1234.5, 1234567.891])", "FF 1.23450000000000E+003 1,234,567.89 %"},
      {"Format('%1:s %0:s', ['a', 'b'])", "b a"},
      {"Format('%.3d|%g', [7, 0.5])", "007|0.5"},
      {"Round(2.5)", "2"},  // halves go to the even neighbour
      {"Round(3.5)", "4"},
      {"Round(-2.5)", "-2"},
      {"Trunc(-2.7)", "-2"},
      {"Integer($FFFFFFFF)", "-1"},
      {"Byte(300)", "44"},
      {"Char(67)", "C"},
      {"Boolean(2)", "True"},
      {"Ord(True)", "1"},
      {"High(Integer)", "2147483647"},
      {"Low(ShortInt)", "-128"},
      {"High(Word)", "65535"},
      {"High(Cardinal)", "4294967295"},
      {"MaxInt", "2147483647"},
  });
}

// The list after in may hold ranges, texts, reals, and values such as 1000 that lie beyond the 256
// elements a set may have.
TEST_F(ScriptTest, InTestsListsRangesAndSets) {
  ExpectAll(*this, {
      {"3 in [1, 3..5]", "True"},
      {"6 in [1, 3..5]", "False"},
      {"'b' in ['a'..'c']", "True"},
      {"'x' in ['a', 'b']", "False"},
      {"'ab' in ['x', 'ab']", "True"},
      {"2.5 in [1..3]", "True"},
      {"1000 in [999..1001]", "True"},  // lists hold values no set could
  });
}

// Emit joins its values with |, so four values give four fields on one line.
TEST_F(ScriptTest, SeveralValuesInOneEmit) {
  ExpectAll(*this, {
      {"1, 'a', 2.5, True", "1|a|2.5|True"},
      {"Length(IntToStr(12345)), Copy('xyz', 2, 1)", "5|y"},
  });
}

}  // namespace
}  // namespace tavrin::script::test

#include "AppTestSupport.h"
#include "app/ValueText.h"

#include <optional>

namespace tavrin::valuetext {
namespace {

TEST(ValueText, IntegersReadInDecimalOrHexadecimal) {
  const struct {
    const char* text;
    std::optional<qint32> value;
  } cases[] = {
      {"20", 20},
      {" -7 ", -7},
      {"+5", 5},
      {"$10", 16},
      {"0x1f", 31},
      {"$FFFFFFFF", -1},  // a hexadecimal is a 32-bit pattern
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<qint32>::min()},
      {"2147483648", std::nullopt},  // out of range
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit is not ours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(QString::fromUtf8(c.text)), c.value);
  }
}

TEST(ValueText, BooleanWordsAndNonZeroNumbersAreTrue) {
  for (const char* text : {"true", " TRUE ", "Vrai", "t", "V", "1", "-3", "$10"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ParseBoolean(QString::fromUtf8(text)));
  }
  for (const char* text : {"false", "0", "", "yes", "on", "truth"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseBoolean(QString::fromUtf8(text)));
  }
}

TEST(ValueText, CommaTextSplitsAtCommasAndBlanksAndKeepsQuotedBlanks) {
  const struct {
    const char* text;
    QStringList items;
  } cases[] = {
      {"a, b c", {"a", "b", "c"}},
      {"\"two words\",x", {"two words", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a,", {"a", ""}},  // a comma that ends the text adds an empty item
      {"a, ", {"a"}},     // ... but not when blanks follow it
      {"a,,b", {"a", "", "b"}},
      {"  \t a", {"a"}},
      {"", {}},
      {"\"open", {"open"}},  // an unterminated quote runs to the end
      {"\"\"", {""}},
      {"x\"y\"", {"x\"y\""}},  // a quote inside an unquoted item is kept
      {"\"a\"b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.items);
  }
}

TEST(ValueText, ScriptLiteralsReadBackAsTheSameValue) {
  EXPECT_EQ(ScriptString("l'été"), "'l''été'");
  EXPECT_EQ(ScriptString(""), "''");
  EXPECT_EQ(ScriptBoolean(true), "True");
  EXPECT_EQ(ScriptNumber(2.5), "2.5");
  EXPECT_EQ(ScriptNumber(-0.04), "-0.04");
  EXPECT_EQ(ScriptNumber(1.5e20), "1.5E20");
}

}  // namespace
}  // namespace tavrin::valuetext

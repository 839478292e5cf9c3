/*
 * Pins down the text formatting rules. Format fills %-fields from a list of FormatArg values using
 * the separators of a FormatSettings. FloatToStr gives the general text of a double to 15
 * significant digits, and TryStrToFloat reads such text back, returning no value for anything
 * else. Classic settings use a period for decimals and a comma for thousands, and one test swaps
 * them to show they come from the settings. A pattern that does not match its arguments throws
 * std::invalid_argument instead of producing text.
 */
#include "base/FormatSettings.h"
#include "base/TextFormat.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace {

struct FormatCase {
  const char* pattern;
  std::vector<FormatArg> args;
  const char* expected;
};

// For %d the precision is a minimum count of digits, not counting the sign, and the width pads the
// whole field: "%6.3d" of -7 makes "-007", then two spaces go before it. %x prints the 64-bit
// pattern in capitals, and %n and %f default to two decimals, with %n adding thousands separators.
TEST(Format, FieldsUnderClassicSettings) {
  const FormatCase cases[] = {
      {"%d", {42}, "42"},
      {"%d", {-42}, "-42"},
      {"%.3d", {7}, "007"},
      {"%.3d", {-7}, "-007"},  // the sign before the zeros
      {"%.2d", {123}, "123"},
      {"%d:%.2d:%.2d:%.2d", {1, 45, 30, 15}, "1:45:30:15"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%6.3d", {-7}, "  -007"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"%d", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
      {"%u", {-1}, "18446744073709551615"},  // the 64-bit pattern
      {"%x", {255}, "FF"},
      {"%.16x", {0x1234}, "0000000000001234"},
      {"%.16x", {std::uint64_t(0xFEDCBA9876543210u)}, "FEDCBA9876543210"},
      {"%x", {-1}, "FFFFFFFFFFFFFFFF"},
      {"%.0n", {1234567}, "1,234,567"},
      {"%.0n", {5368709120.0}, "5,368,709,120"},  // 1 × 4294967296 + 1073741824
      {"%.0n", {std::int64_t(5000000000)}, "5,000,000,000"},
      {"%.0n", {999}, "999"},
      {"%.0n", {-1234}, "-1,234"},
      {"%.0n", {999.5}, "1,000"},
      {"%.0n", {2.5}, "3"},   // half away from zero
      {"%.0n", {-0.4}, "0"},  // no sign on a zero
      {"%n", {1234.567}, "1,234.57"},
      {"%.2n", {0.0}, "0.00"},
      {"%.2f", {3.14159}, "3.14"},
      {"%f", {2}, "2.00"},
      {"%.1f", {0.25}, "0.3"},    // an exact tie rounds away from zero
      {"%.2f", {1.005}, "1.00"},  // 1.005 is 1.00499999999999989... in binary
      {"%.3f", {0.0005}, "0.001"},
      {"%.0f", {1e20}, "100000000000000000000"},
      {"%g", {0.1}, "0.1"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%g", {29.97}, "29.97"},
      {"%n|%f|%g", {std::nan(""), HUGE_VAL, -HUGE_VAL}, "NAN|INF|-INF"},
      {"%s", {"abc"}, "abc"},
      {"%s", {QStringLiteral("Zoë")}, "Zoë"},
      {"%5s|%-5s|%.2s", {"ab", "ab", "abcdef"}, "   ab|ab   |ab"},
      {"analysed on %s at %s", {"2024/09/3", "14:05:09"}, "analysed on 2024/09/3 at 14:05:09"},
      {"100%% of %D", {3}, "100% of 3"},
      {"no fields", {}, "no fields"},
  };
  const FormatSettings classic = FormatSettings::Classic();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(QString::fromUtf8(c.pattern), c.args, classic), QString::fromUtf8(c.expected));
  }
}

TEST(Format, NumbersUseTheSettingsSeparators) {
  FormatSettings s = FormatSettings::Classic();
  s.DecimalSeparator = ",";
  s.ThousandSeparator = QString(QChar(0x202F));  // narrow no-break space
  EXPECT_EQ(Format("%.2n", {1234567.891}, s), QString::fromUtf8("1\u202F234\u202F567,89"));
  // Only the separators change: -0.25 to one decimal rounds away from zero to -0.3, and the result
  // takes the comma.
  EXPECT_EQ(Format("%.1f", {-0.25}, s), "-0,3");
}

// Each case is a misuse that must throw, including the width-from-arguments and argument-index
// forms and a width of 99999.
TEST(Format, AMismatchOfPatternAndArgumentsIsAFault) {
  const FormatSettings classic = FormatSettings::Classic();
  const FormatCase cases[] = {
      {"%d", {1.5}, "a double for an integer field"},
      {"%x", {"1"}, "a text for an integer field"},
      {"%n", {"1"}, "a text for a number field"},
      {"%s", {5}, "a number for a text field"},
      {"%d %d", {1}, "too few arguments"},
      {"%d", {1, 2}, "too many arguments"},
      {"%q", {1}, "an unknown field"},
      {"%*d", {5, 1}, "a width from the arguments"},
      {"%1:d", {1}, "an argument index"},
      {"50%", {}, "a lone percent sign at the end"},
      {"%5.2", {1}, "a field without its type"},
      {"%99999d", {1}, "a huge width"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_THROW(Format(c.pattern, c.args, classic), std::invalid_argument);
  }
}

struct FloatCase {
  double value;
  const char* expected;
};

// Fixed form is kept while the rounded value has at most 15 integer digits and is at least
// 0.00001; otherwise the text is scientific, with a bare E exponent. For example,
// 999999999999999.9 rounded to 15 significant digits becomes 1000000000000000, which has 16
// digits, so it prints as 1E15.
TEST(FloatToStr, GeneralNumberText) {
  const FloatCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},  // 0.30000000000000004 to 15 digits
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {25, "25"},
      {100, "100"},
      {29.97, "29.97"},
      {30000.0 / 1001, "29.97002997003"},  // 29.9700299700300 without its trailing zeros
      {-0.5, "-0.5"},
      {5368709120.0, "5368709120"},
      {123456789012345.0, "123456789012345"},         // 15 integer digits: fixed
      {999999999999999.9, "1E15"},                    // rounds to 16 integer digits
      {1234567890123456.0, "1.23456789012346E15"},     // 16 integer digits: scientific
      {9007199254740992.0, "9.00719925474099E15"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {1.5e20, "1.5E20"},
      {-1.5e20, "-1.5E20"},
      {0.00001, "0.00001"},  // the smallest fixed form
      {0.000015, "0.000015"},
      {9.99e-6, "9.99E-6"},
      {1.5e-6, "1.5E-6"},
      {1e-6, "1E-6"},
      {DBL_MAX, "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::nan(""), "NAN"},
      {HUGE_VAL, "INF"},
      {-HUGE_VAL, "-INF"},
  };
  const FormatSettings classic = FormatSettings::Classic();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStr(c.value, classic), c.expected);
  }
  FormatSettings comma = classic;
  comma.DecimalSeparator = ",";
  EXPECT_EQ(FloatToStr(29.97, comma), "29,97");
  // The comma replaces only the decimal point; the exponent keeps its E.
  EXPECT_EQ(FloatToStr(1.5e-6, comma), "1,5E-6");
}

TEST(TryStrToFloat, ReadsTheGeneralNumberTextBack) {
  FormatSettings comma = FormatSettings::Classic();
  comma.DecimalSeparator = ",";
  // Values that 15 digits hold exactly come back unchanged.
  for (const double value : {0.0, 0.1, 29.97, 25.0, -0.5, 1.5e20, 1.5e-6, 123456789012345.0}) {
    SCOPED_TRACE(value);
    // The text is written and read under the same comma settings, so the separator round-trips
    // along with the digits.
    EXPECT_EQ(TryStrToFloat(FloatToStr(value, comma), comma), value);
  }
  // NAN never equals itself, so EXPECT_EQ cannot check it and isnan is used instead.
  EXPECT_TRUE(std::isnan(*TryStrToFloat("NAN", comma)));
  EXPECT_EQ(TryStrToFloat("-INF", comma), -HUGE_VAL);
}

TEST(TryStrToFloat, AcceptsOnlyTheLocaleForm) {
  const FormatSettings classic = FormatSettings::Classic();
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {" 29.97 ", 29.97}, {"+7", 7.0},      {".5", 0.5},           {"5.", 5.0},   {"-2.5e-3", -0.0025},
      {"1E3", 1000.0},    {"1,5", {}},      {"1,234", {}},          {"", {}},      {"abc", {}},
      {"1E", {}},         {"1.2.3", {}},    {"-", {}},              {".", {}},     {"1e999", {}},
      {"12 3", {}},       {"0x10", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Surrounding spaces, a sign, and a missing digit on either side of the point are accepted. A
    // group separator, an exponent without digits, an overflow such as 1e999, an inner space or
    // hex text gives no value.
    EXPECT_EQ(TryStrToFloat(c.text, classic), c.value);
  }
}

}  // namespace
}  // namespace tavrin

#pragma once
#include <QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>

// Number texts and the platform's format-string routine.
namespace tavrin {

struct FormatSettings;

// One argument of Format: any integer, a double or a text.
class FormatArg {
 public:
  template <std::signed_integral T>
  FormatArg(T value) : value_(std::int64_t(value)) {}
  template <std::unsigned_integral T>
  FormatArg(T value) : value_(std::uint64_t(value)) {}
  FormatArg(double value) : value_(value) {}
  FormatArg(bool) = delete;  // would otherwise pass as a double
  FormatArg(const QString& text) : value_(text) {}
  FormatArg(const char* text) : value_(QString::fromUtf8(text)) {}

  const std::variant<std::int64_t, std::uint64_t, double, QString>& Value() const { return value_; }

 private:
  std::variant<std::int64_t, std::uint64_t, double, QString> value_;
};

// Fields: "%" ["-"] [width] ["." precision] type, and "%%" for a percent sign.
// Width pads with spaces on the left, or on the right after "-".
//   d  a signed integer; the precision is the least number of digits, padded
//      with zeros after the sign ("%.3d" of -7 is "-007")
//   u  an integer taken as unsigned (a negative one as its 64-bit pattern)
//   x  an integer in upper-case hexadecimal (64-bit pattern), precision as for d
//   f  a number with `precision` decimals (default 2)
//   n  as f, with the thousands separator between groups of three digits
//   g  the general number text (FloatToStr) with `precision` significant
//      digits, 15 when none or 0 is given, at most 18
//   s  a text; a precision cuts it to that many characters
// f, n and g take integers as well as doubles; d, u and x take integers only.
// Numbers are rounded half away from zero on their exact value, and use the
// decimal separator of the settings.
// A field the routine does not know, an argument of the wrong kind, or a
// count of arguments that differs from the fields is a fault of the caller:
// std::invalid_argument.
QString Format(const QString& pattern, std::span<const FormatArg> args, const FormatSettings& settings);
QString Format(const QString& pattern, std::span<const FormatArg> args);  // current settings

inline QString Format(const QString& pattern, std::initializer_list<FormatArg> args,
                      const FormatSettings& settings) {
  return Format(pattern, std::span<const FormatArg>(args.begin(), args.size()), settings);
}
inline QString Format(const QString& pattern, std::initializer_list<FormatArg> args) {
  return Format(pattern, std::span<const FormatArg>(args.begin(), args.size()));
}

// The general number text: up to 15 significant digits, no trailing zeros,
// the settings' decimal separator. Scientific form ("1.5E20", "1E-6") when the
// rounded value is below 0.00001 or its integer part has more than 15 digits.
// "0" for zero, "NAN", "INF" and "-INF" for the values that are no numbers.
QString FloatToStr(double value, const FormatSettings& settings);
QString FloatToStr(double value);  // current settings

// Reads a number written with the settings' decimal separator: optional
// spaces around, a sign, digits with at most one separator, an optional
// exponent ("E", sign, digits); also "NAN", "INF" and "-INF". Nothing for
// anything else, including thousands separators.
std::optional<double> TryStrToFloat(const QString& text, const FormatSettings& settings);
std::optional<double> TryStrToFloat(const QString& text);  // current settings

}  // namespace tavrin

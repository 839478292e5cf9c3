#pragma once
// The headless front end's command line: options from one table, and the
// other arguments (files, folders, playlists, switch words) in their order.

#include "base/IntRange.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tavrin::cli {

struct CliOptionSpec {
  const char* name;     // "--report"
  int arity;            // values that follow it
  const char* valueNames;  // "FILE", "N OUT" (for the usage text)
  const char* help;
  std::optional<IntRange> range = {};  // a number's bounds, shown after the help
  // For an option whose one value may be left out: the argument right after
  // it is its value only when this accepts it (arity is then 1).
  bool (*takesValue)(const QString& argument) = nullptr;
};

class CliArgs {
 public:
  bool Has(const char* option) const;
  // The values of the last occurrence of the option, empty when absent.
  QStringList Values(const char* option) const;
  QString Value(const char* option) const;
  // Every occurrence in order (for options that may be given more than once).
  std::vector<QStringList> AllValues(const char* option) const;

  QStringList positional;  // everything that is not an option, in order
  std::vector<std::pair<QString, QStringList>> options;
};

// Parses args against the table; an unknown option or a missing value gives
// the error text instead.
struct ParseResult {
  CliArgs args;
  QString error;
};
ParseResult ParseCliArgs(const QStringList& args, std::span<const CliOptionSpec> table);

QString UsageText(std::span<const CliOptionSpec> table);

}  // namespace tavrin::cli

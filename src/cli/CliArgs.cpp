/*
 * Parses tavrin-cli's arguments against one table of option specs into a CliArgs, which keeps
 * every option occurrence in order with its values, beside the positional words. The lookup
 * methods all scan that occurrence list. ParseCliArgs gives each argument that does not start with
 * "--" either to the oldest option still owed values or to the positional list, so an option's
 * values may come after later options. An option with takesValue takes at most the next argument,
 * and only when its callback accepts it. UsageText builds the help text from the same table.
 */
#include "cli/CliArgs.h"

namespace tavrin::cli {

bool CliArgs::Has(const char* option) const {
  for (const auto& [name, values] : options)
    if (name == QLatin1String(option)) return true;
  return false;
}

// Every occurrence overwrites the last, so the last one wins: "--format csv --format json" gives
// json.
QStringList CliArgs::Values(const char* option) const {
  QStringList last;
  for (const auto& [name, values] : options)
    if (name == QLatin1String(option)) last = values;
  return last;
}

QString CliArgs::Value(const char* option) const {
  const QStringList values = Values(option);
  return values.isEmpty() ? QString() : values.first();
}

std::vector<QStringList> CliArgs::AllValues(const char* option) const {
  std::vector<QStringList> all;
  for (const auto& [name, values] : options)
    if (name == QLatin1String(option)) all.push_back(values);
  return all;
}

ParseResult ParseCliArgs(const QStringList& args, std::span<const CliOptionSpec> table) {
  ParseResult result;
  // Options still owed values, oldest first: a value never begins with
  // "--", so "--frames --breaks FILE" gives FILE to --frames.
  std::vector<std::pair<std::size_t, const CliOptionSpec*>> owed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--"))) {
      // Single-dash words ("-word") are switch words of the action table;
      // only "--" starts an option.
      if (owed.empty()) {
        result.args.positional.append(a);
        continue;
      }
      // owed keeps an index into options rather than a pointer, because the index stays valid when
      // a later emplace_back grows the vector.
      QStringList& values = result.args.options[owed.front().first].second;
      values.append(a);
      // Once the front option has its arity of values it is served and leaves the queue; for arity
      // 2 ("N OUT"), the second value removes it.
      if (values.size() == owed.front().second->arity) owed.erase(owed.begin());
      continue;
    }
    const CliOptionSpec* known = nullptr;
    for (const CliOptionSpec& s : table)
      if (a == QLatin1String(s.name)) known = &s;
    if (!known) {
      result.error = QStringLiteral("unknown option '%1'").arg(a);
      return result;
    }
    // The name is stored as typed, so an option of arity 0 simply records that it was present.
    result.args.options.emplace_back(a, QStringList());
    if (known->takesValue) {
      // The value is optional: it is taken only when it exists, is not another option and the
      // callback accepts it; otherwise the option stays without values and nothing is owed.
      if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")) && known->takesValue(args[i + 1]))
        result.args.options.back().second.append(args[++i]);
      continue;
    }
    if (known->arity > 0) owed.emplace_back(result.args.options.size() - 1, known);
  }
  // Only the oldest unserved option is named, for example "--snapshot needs N OUT".
  if (!owed.empty()) {
    result.error =
        QStringLiteral("%1 needs %2").arg(QLatin1String(owed.front().second->name), QLatin1String(owed.front().second->valueNames));
  }
  return result;
}

QString UsageText(std::span<const CliOptionSpec> table) {
  QString text = QStringLiteral("Usage: tavrin-cli [OPTIONS] FILE|FOLDER|PLAYLIST... WORD...\n");
  for (const CliOptionSpec& s : table) {
    QString left = QStringLiteral("  ") + QLatin1String(s.name);
    // Brackets mark a value that may be left out.
    if (s.takesValue)
      left += QStringLiteral(" [%1]").arg(QLatin1String(s.valueNames));
    else if (s.arity > 0)
      left += u' ' + QLatin1String(s.valueNames);
    QString help = QLatin1String(s.help);
    if (s.range) help += QStringLiteral(" (%1-%2)").arg(s.range->min).arg(s.range->max);
    // The left column is padded to 28 characters so the help texts line up; a longer left part is
    // not cut, it pushes its help to the right.
    text += left.leftJustified(28) + u' ' + help + u'\n';
  }
  return text;
}

}  // namespace tavrin::cli

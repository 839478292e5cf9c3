/*
 * Splits the positional arguments into switch words and everything else, keeping the order of
 * each. A bare "quit" becomes "/quit"; a "+", "-" or "/" argument is a switch word when its word
 * is "quit" or the switch table of the headless manager knows it.
 */
#include "cli/SwitchWords.h"

#include "app/TKtAppliMan.h"
#include "cli/HeadlessActions.h"

namespace tavrin::cli {
namespace {

bool IsQuit(const QString& word) { return word.compare(u"quit", Qt::CaseInsensitive) == 0; }

// The word of a prefixed argument: between the prefix and the first "=".
QString WordOf(const QString& argument) {
  const qsizetype equals = argument.indexOf(u'=');
  // "/vtt=x" has "=" at 4, giving mid(1, 3), "vtt"; "+word" has none, giving everything after the
  // prefix.
  return argument.mid(1, equals < 0 ? -1 : equals - 1);
}

bool HasPrefix(const QString& argument) {
  // A lone "+", "-" or "/" is too short to be a switch.
  return argument.size() > 1 && (argument[0] == u'+' || argument[0] == u'-' || argument[0] == u'/');
}

}  // namespace

QStringList TakeSwitchWords(QStringList& positional) {
  QStringList words;
  QStringList rest;
  for (const QString& argument : positional) {
    if (IsQuit(argument)) {
      words.append(QStringLiteral("/quit"));
      continue;
    }
    if (HasPrefix(argument)) {
      const QString word = WordOf(argument);
      if (IsQuit(word) || (!word.isEmpty() && Headless().Manager().Switch().Find(word))) {
        words.append(argument);
        continue;
      }
    }
    rest.append(argument);
  }
  // What is left is handed back for the commands that open files and folders.
  positional = rest;
  return words;
}

}  // namespace tavrin::cli

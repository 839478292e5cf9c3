#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrin {

namespace script {
class Engine;
}

// What the built-in routines of scripts reach outside the engine: the
// message box, the stop request of the run, and the state of the folder
// search that findfirst starts and findnext continues.
struct ScriptServices {
  std::function<void(const QString& text)> showMessage;
  std::function<bool()> stopRequested;

  QString searchFolder;  // with its trailing "/"
  QStringList searchNames;
  qsizetype searchNext = 0;
};

// Declares the built-in file and message routines bound to `services`, the
// built-in types and constants, and the graphics types (TColor and the
// colour constants, font styles, pens and brushes). False when one of them
// was refused; the others are declared still.
bool DeclareScriptBuiltins(script::Engine& engine, ScriptServices& services);

}  // namespace tavrin

#pragma once
#include "script/ScriptError.h"
#include "script/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tavrin::script {

// A registered routine. It receives the arguments in declaration order,
// already converted to the declared types; it may change those of var
// parameters, and returns the function's value (anything for a procedure).
// Throwing ScriptError stops the script with that text.
using Callback = std::function<Value(std::span<Value> args)>;

// The outcome of a registration: an empty error when it was accepted.
struct Status {
  QString error;
  bool Ok() const { return error.isEmpty(); }
};

struct Message {
  int line = 0;
  int column = 0;
  QString text;
  QString ToString() const;  // "[Error] (3:5): Unknown identifier 'x'"
};

struct RunOptions {
  qint64 maxSteps = 0;              // statements and loop turns; 0: no limit
  std::function<bool()> cancelled;  // asked every 1024 steps
  int maxCallDepth = 400;           // nested routine calls
  qint64 maxTextLength = qint64{1} << 26;  // characters of a text, items of a list
};

struct RunResult {
  bool ok = false;
  int line = 0;  // where the error occurred
  int column = 0;
  QString error;  // "[Runtime Error] (4:9): Division by zero"; empty on success
};

// The script language: a Pascal-like program "begin ... end." with
// constants, types, variables, routines and the usual statements, over
// integers, doubles, texts, characters, booleans, enumerations, sets,
// records and arrays. The host adds its own routines, constants and types
// from declaration texts; a compiled script runs until its end, an error,
// its step budget or a cancel request.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // "procedure name(a, b: widestring; var c: Integer);" or "function name: T;".
  // Refused for a name already registered or one of the language's own.
  Status RegisterRoutine(const QString& declaration, Callback callback);
  // `name` = "(a, b, c)", "set of T", "record x, y: Integer; end;",
  // "array[0..7] of Byte", "LongInt", "1..10"...; enumerations also declare
  // their names as constants.
  Status RegisterType(const QString& name, const QString& declaration);
  // A constant of a registered or built-in type; the value is converted to
  // it (an enumeration or an integer from an integer, a text from a text...).
  Status RegisterConstant(const QString& name, const QString& typeName, const Value& value);
  // Forgets every registration; the language's own names stay. A compiled
  // script keeps what it uses.
  void ClearRegistrations();

  // Symbols defined before the first line, as by {$DEFINE}.
  void SetDefines(const QStringList& defines);

  // Compiles the script; Messages() tells why when it fails.
  bool Compile(const QString& source);
  bool IsCompiled() const;
  const std::vector<Message>& Messages() const;

  // Runs the last compiled script from a fresh state. Not reentrant: a
  // registered routine must not run the engine that calls it.
  RunResult Run(const RunOptions& options = {});

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace tavrin::script

/*
 * Keeps two scopes. One, `system`, holds the language's own names and is filled once by the
 * constructor. The other, `host`, chains to it and receives every registration. Compile parses the
 * source against `host` with the current defines and keeps the resulting Program. Run builds a
 * fresh Interpreter over that Program on each call. It turns a ScriptError or an allocation
 * failure into a RunResult that carries the interpreter's last position. While a run is in
 * progress, the `running` flag makes both Compile and Run refuse.
 */
#include "script/Engine.h"

#include "script/Interpreter.h"
#include "script/Library.h"
#include "script/Operators.h"
#include "script/Parser.h"

#include <QSet>

namespace tavrin::script {

namespace {

// Puts a parse error of a registration text in the "[Error] (line:column): text" form, followed by
// the declaration it came from.
QString RegistrationError(const CompileError& e, const QString& text) {
  return QStringLiteral("%1 in \"%2\"").arg(Message{e.pos.line, e.pos.column, e.text}.ToString(), text);
}

}  // namespace

QString Message::ToString() const { return QStringLiteral("[Error] (%1:%2): %3").arg(line).arg(column).arg(text); }

struct Engine::Private {
  Scope system;               // the language's own names
  Scope host{&system};        // what the host registered
  QSet<QString> defines;
  std::unique_ptr<Program> program;
  std::vector<Message> messages;
  bool running = false;
};

Engine::Engine() : d_(std::make_unique<Private>()) { DeclareLibrary(d_->system); }

Engine::~Engine() = default;

Status Engine::RegisterRoutine(const QString& declaration, Callback callback) {
  // An empty callback is refused before parsing, so every registered routine has a native body.
  if (!callback) return {QStringLiteral("No callback for \"%1\"").arg(declaration)};
  RoutinePtr routine;
  try {
    routine = Parser::ParseHeading(declaration, d_->host);
  } catch (const CompileError& e) {
    return {RegistrationError(e, declaration)};
  }
  // The host scope and the language's own scope are checked separately, each refusal with its own
  // message.
  if (d_->host.FindHere(routine->name)) return {QStringLiteral("Duplicate identifier '%1'").arg(routine->name)};
  // A host routine would hide the language's own name from every script.
  if (const Symbol* own = d_->system.FindHere(routine->name))
    return {QStringLiteral("'%1' would hide the language's own '%2'").arg(routine->name, own->name)};
  // The wrapper drops the Limits, so a host callback sees only its arguments.
  routine->native = [callback = std::move(callback)](const Limits&, std::span<Value> args) { return callback(args); };
  // Marked defined at once, since a registered routine has no forward declaration to complete
  // later.
  routine->defined = true;
  Symbol s{Symbol::Kind::Routine, routine->name};
  s.routine = std::move(routine);
  d_->host.Add(std::move(s));
  return {};
}

Status Engine::RegisterType(const QString& name, const QString& declaration) {
  try {
    Parser::DeclareType(name, declaration, d_->host);
  } catch (const CompileError& e) {
    return {RegistrationError(e, declaration)};
  }
  return {};
}

Status Engine::RegisterConstant(const QString& name, const QString& typeName, const Value& value) {
  if (!Lexer::IsIdentifier(name)) return {QStringLiteral("Invalid constant name '%1'").arg(name)};
  const Symbol* type = d_->host.Find(typeName);
  // Find, unlike FindHere, lets the type be a host or a built-in name; only a type symbol is
  // accepted.
  if (!type || type->kind != Symbol::Kind::Type) return {QStringLiteral("Unknown type '%1'").arg(typeName)};
  if (d_->host.FindHere(name)) return {QStringLiteral("Duplicate identifier '%1'").arg(name)};
  Value converted;
  try {
    // A value that cannot be converted to the type is refused with the conversion's own error
    // text, and nothing is added.
    converted = Conform(value, *type->type, name);
  } catch (const ScriptError& e) {
    return {e.Text()};
  }
  d_->host.Add(Symbol{Symbol::Kind::Constant, name, type->type, std::move(converted)});
  return {};
}

void Engine::ClearRegistrations() { d_->host.Clear(); }

void Engine::SetDefines(const QStringList& defines) {
  d_->defines = QSet<QString>(defines.begin(), defines.end());
}

bool Engine::Compile(const QString& source) {
  d_->messages.clear();
  // Messages are cleared first, so a refused Compile reports only this reason.
  if (d_->running) {
    d_->messages.push_back(Message{0, 0, QStringLiteral("A script is running")});
    return false;
  }
  // The previous program is dropped before parsing, so after a failed Compile IsCompiled() is
  // false and Run refuses rather than running the old script.
  d_->program.reset();
  try {
    d_->program = std::make_unique<Program>(Parser::CompileProgram(source, d_->defines, d_->host));
  } catch (const CompileError& e) {
    d_->messages.push_back(Message{e.pos.line, e.pos.column, e.text});
    return false;
  }
  return true;
}

bool Engine::IsCompiled() const { return d_->program != nullptr; }

const std::vector<Message>& Engine::Messages() const { return d_->messages; }

RunResult Engine::Run(const RunOptions& options) {
  RunResult result;
  if (!d_->program) {
    result.error = QStringLiteral("The script is not compiled");
    return result;
  }
  if (d_->running) {
    result.error = QStringLiteral("A script is already running");
    return result;
  }
  d_->running = true;
  // The guard clears `running` on every way out of Run, including exceptions that are not caught
  // below and reach the caller.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{d_->running};
  // A new Interpreter for each run, whose Run copies the globals from the program's initial
  // values, so runs share no variable state.
  Interpreter interpreter(*d_->program, options);
  QString text;
  try {
    interpreter.Run();
    result.ok = true;
    return result;
  } catch (const ScriptError& e) {
    text = e.Text();
  } catch (const std::bad_alloc&) {
    // Allocation failure is reported like a script error; any other exception passes to the
    // caller.
    text = QStringLiteral("Out of memory");
  }
  // The position is the last one the interpreter recorded before the error, usually the statement
  // or the expression that failed.
  const SourcePos pos = interpreter.Position();
  result.line = pos.line;
  result.column = pos.column;
  result.error = QStringLiteral("[Runtime Error] (%1:%2): %3").arg(pos.line).arg(pos.column).arg(text);
  return result;
}

}  // namespace tavrin::script

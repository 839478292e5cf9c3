#pragma once
// An engine with one registered procedure, Emit, that records what scripts
// print: each argument of "Emit([a, b, ...])" becomes one text, joined by
// "|" per call, so that a case compares one line per Emit.
#include "script/Engine.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tavrin::script::test {

struct Outcome {
  bool compiled = false;
  bool ran = false;
  QString compileMessage;  // the first compiler message
  RunResult run;
  QStringList lines;  // one per Emit
};

class ScriptTest : public ::testing::Test {
 public:
  ScriptTest() {
    const Status s = engine.RegisterRoutine("procedure Emit(const Values: array of const);", [this](std::span<Value> a) {
      QStringList parts;
      for (const Value& v : a[0].Items()) parts.append(v.ToString());
      lines.append(parts.join('|'));
      return Value();
    });
    EXPECT_TRUE(s.Ok()) << s.error.toStdString();
  }

  Outcome Execute(const QString& source, const RunOptions& options = {}) {
    lines.clear();
    Outcome o;
    o.compiled = engine.Compile(source);
    if (!engine.Messages().empty()) o.compileMessage = engine.Messages().front().ToString();
    if (o.compiled) {
      o.run = engine.Run(options);
      o.ran = o.run.ok;
    }
    o.lines = lines;
    return o;
  }

  // Runs `body` between "begin" and "end." and gives the emitted lines
  // joined by "/", or the compiler's or the run's error.
  QString Body(const QString& body, const QString& declarations = {}) {
    const Outcome o = Execute(declarations + "\nbegin\n" + body + "\nend.");
    if (!o.compiled) return o.compileMessage;
    if (!o.ran) return o.run.error;
    return o.lines.join('/');
  }

  Engine engine;
  QStringList lines;
};

}  // namespace tavrin::script::test

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#pragma once
// A file list of real clips and an engine whose host records what the user
// would have seen, for the command tests.
#include "commands/CommandEngine.h"
#include "commands/CommandHost.h"
#include "files/AbstractFichierListBox.h"
#include "files/AviFichier.h"
#include "files/FichierList.h"
#include "media/PipelineTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <deque>

namespace tavrin::commands::test {

struct RecordingHost : CommandHost {
  std::deque<Answer> answers;  // given in turn; Cancel when none is left
  QStringList questions;
  std::vector<bool> withAll;
  QStringList events;  // "start", "file NAME PASS", "end file NAME PASS", "end", "progress N"
  QStringList messages;
  QStringList errors;
  std::function<void()> onProgress;  // runs at the first progress report
  std::function<void()> onAsk;       // runs at the next question, before it is answered
  QStringList opened;                // urls, programs and folders asked for

  Answer Ask(const QString& question, bool all) override {
    questions += question;
    withAll.push_back(all);
    if (onAsk) std::exchange(onAsk, nullptr)();
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Error(const QString& text, TErrorType kind) override { errors += text + u'|' + ErrorKindText(kind); }
  void Message(const QString& text) override { messages += text; }
  void StartCommand() override { events += QStringLiteral("start"); }
  void EndCommand() override { events += QStringLiteral("end"); }
  void StartFile(TaviFichier* f, const QStringList&, int pass) override {
    events += QStringLiteral("file %1 %2").arg(f->Name).arg(pass);
  }
  void EndFile(TaviFichier* f, const QStringList&, int pass) override {
    events += QStringLiteral("end file %1 %2").arg(f->Name).arg(pass);
  }
  void StartProgress(int) override {
    events += QStringLiteral("progress");
    if (onProgress) std::exchange(onProgress, nullptr)();
  }
  bool OpenUrl(const QString& url) override { return opened += url, true; }
  bool OpenWithDefault(const QString& path) override { return opened += path, true; }
  bool StartProgram(const QString& program, const QString& path) override {
    return opened += program + u' ' + path, true;
  }
  bool ShowInFileManager(const QString& path) override { return opened += path, true; }

  QStringList FileEvents() const {
    QStringList files;
    for (const QString& e : events)
      if (e.startsWith(u"file ")) files += e.mid(5);
    return files;
  }
};

// Clips in a temporary folder, listed; the engine runs over the list.
class CommandFixture {
 public:
  CommandFixture() {
    // The engine's hand-overs run in the event loop of the main thread.
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "test_commands";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    cache.SetRecordClass(MakeRecordClass<TaviFichier>());
    engine.SourceFichierListbox = &list;
    engine.DestFichierListbox = &list;
  }
  // A clip of tavrin-dvgen listed (not selected).
  TaviFichier* Add(const QString& name, const QStringList& options = {"--frames", "10"}) {
    const QString path = media::test::GenerateClip(dir.path(), name, options);
    return AddExisting(path);
  }
  TaviFichier* AddExisting(const QString& path) {
    auto* record = static_cast<TaviFichier*>(cache.Get(path));
    list.InsertRecord(record, false);
    return record;
  }
  void SelectAll() { list.SelectAll(true); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  bool RunCommand(tAbstractCmd& command, const QStringList& params = {}) {
    if (!engine.Execute(command, params)) return false;
    engine.WaitIdle();
    return true;
  }

  QTemporaryDir dir{media::test::PipelineScratch()};
  TFichierList cache;
  TAbstractFichierListBox list{cache};
  RecordingHost host;
  TCommandEngine engine{host};
};

}  // namespace tavrin::commands::test

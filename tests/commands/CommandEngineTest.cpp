// The engine over a real list of clips: which files a command takes, the
// questions and their standing answers, abort, passes, pipelines and the
// texts of start and error reports.
#include "CommandTestSupport.h"
#include "commands/CommandKinds.h"
#include "commands/PipelineRun.h"
#include "commands/RemuxGraphs.h"
#include "media/Graph.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tavrin::commands {
namespace {

using test::CommandFixture;

class CommandEngineTest : public ::testing::Test, public CommandFixture {
 protected:
  // Three clips a.avi, b.avi, c.avi, all selected.
  void ThreeSelected() {
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) files.push_back(Add(QLatin1String(name)));
    SelectAll();
  }
  std::vector<TaviFichier*> files;
};

// Selected files are deselected when the command starts and selected again
// at their turn; a file whose condition fails stays deselected, unseen.
TEST_F(CommandEngineTest, SelectedFilesAreTakenAndSelectedAtTheirTurn) {
  ThreeSelected();
  tCustomCmd command(QStringLiteral("test"));
  command.OnFileCondition = [](const TaviFichier& f, bool&, bool& enabled) { enabled = f.Name != u"b.avi"; };
  std::vector<int> selectedAtWork;
  command.OnExecution = [&](TaviFichier*, const Params&, TCommandEngine& ce, int) {
    ce.OnMainThread([&] { selectedAtWork.push_back(list.SelectedCount()); });
  };
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.FileEvents(), (QStringList{"a.avi 1", "c.avi 1"}));
  EXPECT_EQ(selectedAtWork, (std::vector<int>{1, 2}));
  EXPECT_FALSE(list.IsSelected(1));
  EXPECT_EQ(host.events.count(QStringLiteral("end")), 1);
}

TEST_F(CommandEngineTest, SingleTakesTheCurrentItemEvenUnselected) {
  ThreeSelected();
  tCustomCmd command(QStringLiteral("test"));
  command.Nombre = fnSingle;
  list.SelectAll(false);
  list.SetItemIndex(-1);
  EXPECT_FALSE(RunCommand(command)) << "no current item: nothing runs";
  EXPECT_TRUE(host.events.isEmpty());
  list.SetItemIndex(2);
  list.SetSelected(2, false);
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.FileEvents(), QStringList{"c.avi 1"});
}

// A command of no file runs once, without file events; passes 0 and 1 are
// one pass, 3 are three, each given its number.
TEST_F(CommandEngineTest, NoFileCommandsAndPasses) {
  ThreeSelected();
  tCustomCmd none(QStringLiteral("none"));
  none.Nombre = fnNone;
  int runs = 0;
  none.OnExecution = [&](TaviFichier* f, const Params&, TCommandEngine&, int) { runs += f ? 100 : 1; };
  ASSERT_TRUE(RunCommand(none));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host.events, (QStringList{"start", "end"}));

  const struct {
    int passes;
    QStringList messages;
  } cases[] = {{0, {"a.avi pass 1"}}, {1, {"a.avi pass 1"}}, {3, {"a.avi pass 1", "a.avi pass 2", "a.avi pass 3"}}};
  for (const auto& c : cases) {
    TFastCmd command(QStringLiteral("passes"));
    command.NbPasses = c.passes;
    command.StartMessage = QStringLiteral("%s pass %d");
    host.messages.clear();
    list.SelectAll(false);
    list.SetSelected(0, true);
    ASSERT_TRUE(RunCommand(command));
    EXPECT_EQ(host.messages, c.messages) << c.passes;
  }
}

// The overwrite question: Yes, No, Cancel for one file; with more files
// also the "All" answers, and Yes to All stands for the rest.
TEST_F(CommandEngineTest, OverwriteQuestionsAndStandingAnswers) {
  ThreeSelected();
  for (const char* name : {"a.out", "b.out", "c.out"}) QFile(Path(QLatin1String(name))).open(QIODevice::WriteOnly);
  TCmd command(QStringLiteral("test"));
  command.OnDestination = [](TaviFichier* f, const Params&, int) { return f->Folder + f->BaseName + ".out"; };
  QStringList worked;
  command.OnDestExecution = [&](TaviFichier* f, const QString&, const Params&, TCommandEngine&, int) {
    worked += f->Name;
  };

  host.answers = {Answer::YesToAll};
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.questions,
            QStringList{"Do you want to overwrite the existing file " + Path("a.out") +
                        " ?\r\nIf you answer \"All\" then no further confirmation will be requested"});
  EXPECT_EQ(host.withAll, std::vector<bool>{true});
  EXPECT_EQ(worked, (QStringList{"a.avi", "b.avi", "c.avi"}));

  // No to All: no further question, the rest skipped.
  host.questions.clear();
  worked.clear();
  SelectAll();
  host.answers = {Answer::NoToAll};
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.questions.size(), 1);
  EXPECT_TRUE(worked.isEmpty());

  // Cancel at the second of three: the third is not reached.
  host.questions.clear();
  host.events.clear();
  SelectAll();
  host.answers = {Answer::Yes, Answer::Cancel};
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(worked, QStringList{"a.avi"});
  EXPECT_TRUE(engine.Outcome().cancelled);
  EXPECT_EQ(host.events.count(QStringLiteral("end")), 1);

  // One file taken: Yes, No and Cancel only, and the question has one line.
  host.questions.clear();
  host.withAll.clear();
  list.SelectAll(false);
  list.SetSelected(0, true);
  host.answers = {Answer::No};
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.withAll, std::vector<bool>{false});
  EXPECT_EQ(host.questions, QStringList{"Do you want to overwrite the existing file " + Path("a.out") + " ?"});
}

// A No holds for its own file only: the next file, whose destination is
// free, is worked on without a question.
TEST_F(CommandEngineTest, NoSkipsOnlyItsFile) {
  ThreeSelected();
  QFile(Path("a.out")).open(QIODevice::WriteOnly);
  TCmd command(QStringLiteral("test"));
  command.OnDestination = [](TaviFichier* f, const Params&, int) { return f->Folder + f->BaseName + ".out"; };
  QStringList worked;
  command.OnDestExecution = [&](TaviFichier* f, const QString&, const Params&, TCommandEngine&, int) {
    worked += f->Name;
  };
  host.answers = {Answer::No};
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(worked, (QStringList{"b.avi", "c.avi"}));
  EXPECT_EQ(engine.Outcome().filesSkipped, 1);
}

// The remux as a pipeline command: each file converted and listed; "Abort"
// during the first stops it and nothing else; a handler that builds
// nothing still gets its list update, without progress.
TEST_F(CommandEngineTest, PipelineRunsAbortAndNoPipeline) {
  ThreeSelected();
  TGraphCmd command(QStringLiteral("type1"));
  command.UpdateFile = ufAdd;
  command.StartMessage = QStringLiteral("Converting %s into type 1");
  command.OnDestination = [](TaviFichier* f, const Params&, int) { return f->Folder + f->BaseName + "_type1.avi"; };
  command.OnBuildGraph = [](TaviFichier* f, const QString& dest, const Params&, int) -> std::optional<PipelineJob> {
    PipelineJob job;
    job.graph = std::shared_ptr<media::Graph>(NewGraph());
    const WriterGraph built = BuildType1Graph(*job.graph, f->FullName, dest);
    if (!built) throw CommandFailure(built.failure.text);
    job.outputs = {dest};
    return job;
  };
  host.onProgress = [this] { engine.AbortFile(); };
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.FileEvents(), (QStringList{"a.avi 1", "b.avi 1", "c.avi 1"}));
  EXPECT_TRUE(engine.Outcome().abortedFile);
  EXPECT_EQ(list.Count(), 6) << "each output listed, the aborted one too";
  for (const char* name : {"b_type1.avi", "c_type1.avi"})
    EXPECT_EQ(tavrin::test::DecodedFrames(Path(QLatin1String(name))), 10) << name;
  const auto aborted = tavrin::test::RunProgram("ffprobe", {"-v", "error", Path("a_type1.avi")});
  EXPECT_EQ(aborted.exitCode, 0) << "the aborted output is still a valid file: " << aborted.err.constData();

  TGraphCmd nothing(QStringLiteral("nothing"));
  nothing.UpdateFile = ufReload;
  nothing.OnBuildGraph = [](TaviFichier*, const QString&, const Params&, int) { return std::optional<PipelineJob>(); };
  host.events.clear();
  list.SelectAll(false);
  list.SetSelected(0, true);
  TaviFichier* before = static_cast<TaviFichier*>(list.Record(0));
  ASSERT_TRUE(RunCommand(nothing));
  EXPECT_FALSE(host.events.contains(QStringLiteral("progress")));
  EXPECT_NE(list.Record(0), before) << "reloaded";
}

// A failure reports the command's error message with the full path and
// the reason under it; the next file still runs.
TEST_F(CommandEngineTest, ErrorsNameTheFullPath) {
  ThreeSelected();
  TGraphCmd command(QStringLiteral("type2"));
  command.ErrorMessage = QStringLiteral("An error occured while converting %s in type 2");
  command.OnBuildGraph = [](TaviFichier* f, const QString&, const Params&, int) -> std::optional<PipelineJob> {
    if (f->Name == u"a.avi") throw CommandFailure(QStringLiteral("No space left on device"));
    return std::nullopt;
  };
  ASSERT_TRUE(RunCommand(command));
  EXPECT_EQ(host.errors, QStringList{"An error occured while converting " + Path("a.avi") +
                                     " in type 2\nNo space left on device|The current file has been aborted."});
  EXPECT_EQ(host.FileEvents().size(), 3);
}

TEST_F(CommandEngineTest, FormatCommandTextFillsNameThenPass) {
  const struct {
    const char* text;
    const char* out;
  } cases[] = {{"Extracting from %s the scene %d ", "Extracting from v.avi the scene 3 "},
               {"Converting %s to 16x9", "Converting v.avi to 16x9"},
               {"An error occured while converting s% to 16x9", "An error occured while converting s% to 16x9"},
               {"100%% of %s", "100% of v.avi"},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatCommandText(QLatin1String(c.text), QStringLiteral("v.avi"), 3), QLatin1String(c.out)) << c.text;
}

}  // namespace
}  // namespace tavrin::commands

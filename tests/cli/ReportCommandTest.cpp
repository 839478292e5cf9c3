/*
 * Runs the command-line program with --report and checks its output and exit codes. It covers a
 * successful plain report and the failures for a missing file, a folder, an unknown option and an
 * empty command line.
 */
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

TEST(ReportCommand, PrintsThePlainReport) {
  const ProcessResult r = RunProgram(CliPath(), {"--report", ClipPath("type2_ntsc.avi")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Header of the file type2_ntsc.avi"));
  EXPECT_TRUE(r.out.contains("\n            FourccType = vids\n"));
  EXPECT_TRUE(r.out.contains("\n            Rate = 30000\n"));
  // The plain report carries no colour markup.
  EXPECT_FALSE(r.out.contains("<COLOR"));
}

TEST(ReportCommand, FailsForMissingFilesAndBadArguments) {
  QTemporaryDir dir;
  const ProcessResult missing = RunProgram(CliPath(), {"--report", dir.filePath("missing.avi")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("missing.avi"));
  EXPECT_TRUE(missing.out.isEmpty());

  const ProcessResult folder = RunProgram(CliPath(), {"--report", dir.path()});
  EXPECT_EQ(folder.exitCode, 1);

  // Exit code 2 marks a bad command line, and 1 a file that cannot be read.
  EXPECT_EQ(RunProgram(CliPath(), {"--bogus"}).exitCode, 2);
  EXPECT_EQ(RunProgram(CliPath(), {}).exitCode, 2);
}

}  // namespace
}  // namespace tavrin

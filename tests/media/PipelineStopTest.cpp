// A pipeline stopped in the middle of a run: the file written so far is a
// valid AVI, and no streaming thread is left behind.
#include <QDir>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "media/PipelineTestSupport.h"
#include "media/TestFilters.h"

namespace tavrin::media::test {
namespace {

int ThreadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

TEST(PipelineStopTest, StoppingMidwayLeavesAValidFileAndNoThread) {
  QTemporaryDir dir(PipelineScratch());
  const QString source = GenerateClip(dir.path(), QStringLiteral("long.avi"), {"--frames", "120"});
  const QString result = dir.filePath(QStringLiteral("part.avi"));
  const int threadsBefore = ThreadCount();
  {
    Graph g;
    Stages s;
    auto probe = std::make_shared<DvProbeFilter>();
    ASSERT_TRUE(StartGraph(g, s, source, result));
    g.AddFilter(probe, QStringLiteral("probe"));
    g.AddFilter(s.avimux, QStringLiteral("avimux"));
    ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 0), probe->Input()), S_OK);
    ASSERT_EQ(g.ConnectDirect(probe->Output(), FreeInput(*s.avimux)), S_OK);
    ASSERT_EQ(g.ConnectDirect(Out(*s.avisplitter, 1), FreeInput(*s.avimux)), S_OK);
    ASSERT_EQ(g.ConnectDirect(Out(*s.avimux, 0), s.destination->Input()), S_OK);

    // At frame 40 the streaming thread tells the test and waits until the
    // stop reaches it; everything after is flushed away.
    std::mutex m;
    std::condition_variable cv;
    bool reached = false;
    probe->onSample = [&](int n) {
      if (n != 40) return;
      {
        std::lock_guard lock(m);
        reached = true;
      }
      cv.notify_all();
      while (!probe->Input()->IsFlushing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(g.Run(), S_OK);
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return reached; }));
    }
    EXPECT_GT(ThreadCount(), threadsBefore);
    ASSERT_EQ(g.Stop(), S_OK);
    EXPECT_EQ(ThreadCount(), threadsBefore);
  }
  EXPECT_EQ(DecodedFrames(result), 40);
  AviReader reader;
  ASSERT_FALSE(reader.Open(result));
  EXPECT_TRUE(reader.Warnings().empty());
  EXPECT_EQ(reader.SampleCount(0), 40);
  EXPECT_GT(DecodedSound(result).size(), 0);
}

}  // namespace
}  // namespace tavrin::media::test

// Scene files written while a video streams: by its recording dates and by
// its picture content.
#include "commands/PipelineRun.h"
#include "commands/SceneFileGraphs.h"
#include "commands/ViewGraphs.h"
#include "filters/TDV_MediaStamper.h"
#include "filters/TSceneDetectContenu.h"
#include "filters/Tdv_sceneDetect.h"
#include "media/Graph.h"
#include "media/PipelineTestSupport.h"
#include "scenes/ReadScnFile.h"
#include "scenes/WriteScene.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace tavrin::commands {
namespace {

using namespace tavrin::media;
using Span = std::pair<std::uint32_t, std::uint32_t>;

std::vector<Span> ScenesOfFile(const QString& video) {
  SceneList list;
  const QFileInfo info(video);
  EXPECT_TRUE(ReadScnFile(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".scn"), list, {}));
  std::vector<Span> spans;
  for (const SceneItem& item : list) spans.emplace_back(item.Scene->FirstFrame, item.Scene->EndFrame);
  return spans;
}

class SceneFileGraphsTest : public ::testing::Test {
 protected:
  QString Clip(const char* name, const QStringList& options) {
    return media::test::GenerateClip(dir_.path(), QString::fromLatin1(name), options);
  }
  QTemporaryDir dir_{media::test::PipelineScratch()};
};

// A scene ends where the recording date jumps; the last at the end of the
// stream. Both layouts carry the dates in their frames.
TEST_F(SceneFileGraphsTest, DateScenesEndWhereTheRecordingDateJumps) {
  for (const char* type : {"1", "2"}) {
    const QString video = Clip(type[0] == '1' ? "dates1.avi" : "dates2.avi",
                               {"--type", type, "--frames", "60", "--jump", "20=2005-06-14 11:00:00", "--jump",
                                "45=2005-06-15 09:00:00"});
    const std::unique_ptr<Graph> g = NewGraph();
    auto detector = std::make_shared<filters::Tdv_sceneDetect>();
    ASSERT_TRUE(BuildDateSceneGraph(*g, video, detector));
    auto writer = std::make_shared<TwriteScene>(video);
    WriteDateScenes(*detector, writer);
    EXPECT_FALSE(RunToEnd(*g));
    EXPECT_TRUE(writer->Ok()) << writer->ErrorText().toStdString();
    EXPECT_EQ(ScenesOfFile(video), (std::vector<Span>{{0, 20}, {20, 45}, {45, 60}})) << "type " << type;
  }
}

// Each cut ends a scene; the last scene ends after the last frame, as the
// date scenes do, also when a cut falls on the last frame itself (the
// stamper's last frame, which the detector reports at stop, is not a cut).
TEST_F(SceneFileGraphsTest, ContentScenesEndAtEachCutAndTheLastAfterTheLastFrame) {
  struct Case {
    QStringList cuts;
    std::vector<Span> scenes;
  };
  const Case cases[] = {{{"--cut", "12", "--cut", "27"}, {{0, 12}, {12, 27}, {27, 40}}},
                        {{"--cut", "39"}, {{0, 39}, {39, 40}}}};
  int n = 0;
  for (const Case& c : cases) {
    for (const char* type : {"1", "2"}) {
      const QString video = Clip(QStringLiteral("cuts%1.avi").arg(++n).toLatin1().constData(),
                                 QStringList{"--type", type, "--frames", "40"} + c.cuts);
      const std::unique_ptr<Graph> g = NewGraph();
      auto detector = std::make_shared<filters::TSceneDetectContenu>();
      const DvSourceHead head =
          BuildContentSceneGraph(*g, video, detector, std::make_shared<filters::TDV_MediaStamper>());
      ASSERT_TRUE(head) << head.failure.text.toStdString();
      auto writer = std::make_shared<TwriteScene>(video);
      WriteContentScenes(*detector, writer);
      EXPECT_FALSE(RunToEnd(*g));
      EXPECT_EQ(ScenesOfFile(video), c.scenes) << "type " << type << " " << c.cuts.join(' ').toStdString();
    }
  }
}

TEST_F(SceneFileGraphsTest, AFileWithoutDvHasNoDateScenes) {
  const std::unique_ptr<Graph> g = NewGraph();
  const DvSourceHead head =
      BuildDateSceneGraph(*g, tavrin::test::ClipPath(QStringLiteral("mjpeg.avi")), std::make_shared<filters::Tdv_sceneDetect>());
  EXPECT_FALSE(head);
  EXPECT_TRUE(head.failure.text.endsWith(QLatin1String("no DV stream"))) << head.failure.text.toStdString();
}

}  // namespace
}  // namespace tavrin::commands

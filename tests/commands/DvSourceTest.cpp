// The head of the DV chains: which stream carries the frames and which
// layout it stands for, and why a file gives no head.
#include "commands/CodecGraphs.h"
#include "commands/DvSource.h"
#include "commands/PipelineRun.h"
#include "media/Graph.h"
#include "media/PipelineTestSupport.h"
#include "stages/NullRenderer.h"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using namespace tavrin::media;
using tavrin::test::ClipPath;

// One expected outcome of AddDvSource: a clip name under the clip folder, or an absolute path
// taken as it is. It also names the layout the head should report and, for a failure, a piece of
// text the failure must contain.
struct HeadCase {
  const char* clip;
  DvLayout layout;
  const char* failure;  // a part of the failure text; null when the head is built
};

// Lets gtest name a failing parameter by its clip rather than print the struct's raw bytes.
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.clip; }

class DvSourceHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(DvSourceHeadTest, FindsTheFramesOrSaysWhyNot) {
  const HeadCase& c = GetParam();
  // A leading "/" marks a path outside the clip folder, as in the case of the missing file.
  const QString path = QString::fromLatin1(c.clip).startsWith('/') ? QString::fromLatin1(c.clip)
                                                                    : ClipPath(QString::fromLatin1(c.clip));
  const std::unique_ptr<Graph> g = NewGraph();
  const DvSourceHead head = AddDvSource(*g, path);
  if (!c.failure) {
    ASSERT_TRUE(head) << head.failure.text.toStdString();
    EXPECT_EQ(head.layout, c.layout);
    ASSERT_NE(head.frames, nullptr);
    MediaType offered;
    // The layout is checked twice, as the head reports it and as the first media type of the
    // frames pin decodes, so the two must agree.
    ASSERT_EQ(head.frames->GetMediaType(0, &offered), S_OK);
    EXPECT_EQ(DvLayoutOfStream(offered), c.layout);
    return;
  }
  EXPECT_FALSE(head);
  // A failure text opens with the path, so it says which file it concerns.
  EXPECT_TRUE(head.failure.text.startsWith(path)) << head.failure.text.toStdString();
  EXPECT_TRUE(head.failure.text.contains(QLatin1String(c.failure))) << head.failure.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Clips, DvSourceHeadTest,
    ::testing::Values(HeadCase{"type1_pal.avi", DvLayout::Type1, nullptr},
                      HeadCase{"type1_ntsc.avi", DvLayout::Type1, nullptr},
                      HeadCase{"type2_pal.avi", DvLayout::Type2, nullptr},
                      HeadCase{"type2_pal_odml.avi", DvLayout::Type2, nullptr},
                      HeadCase{"mjpeg.avi", DvLayout::NotDv, "no DV stream"},
                      HeadCase{"raw_pal.dv", DvLayout::Type1, nullptr},
                      HeadCase{"raw_ntsc.dv", DvLayout::Type1, nullptr},
                      HeadCase{"/nonexistent/clip.avi", DvLayout::NotDv, "No such file or directory"}),
    [](const auto& info) {
      // The name is the part after the last "/" (rfind gives npos without one, and npos + 1 is 0,
      // so the whole string), with its first dot turned into "_": "type1_pal.avi" gives
      // "type1_pal_avi" and "/nonexistent/clip.avi" gives "clip_avi".
      std::string name = info.param.clip;
      name = name.substr(name.rfind('/') + 1);
      return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

// The decode chain gives every frame's picture, whichever layout holds it.
TEST(DecodeGraphTest, DecodesEveryFrameOfBothLayouts) {
  for (const char* clip : {"type1_pal.avi", "type2_ntsc.avi"}) {
    const std::unique_ptr<Graph> g = NewGraph();
    auto sink = std::make_shared<NullRenderer>();
    const DvSourceHead head = BuildDecodeGraph(*g, ClipPath(QString::fromLatin1(clip)), sink);
    ASSERT_TRUE(head) << head.failure.text.toStdString();
    // The chain ends in 24-bit RGB at the renderer's input.
    EXPECT_EQ(sink->Input()->ConnectionType().subtype, MEDIASUBTYPE_RGB24) << clip;
    EXPECT_FALSE(RunToEnd(*g));
    // Every frame the splitter's reader counts must reach the sink, so neither layout loses a
    // picture.
    EXPECT_EQ(sink->SamplesRendered(), head.splitter->Reader().FrameCount()) << clip;
  }
}

}  // namespace
}  // namespace tavrin::commands

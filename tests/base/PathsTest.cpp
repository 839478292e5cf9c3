/*
 * Checks the path helpers, which split a path at its last slash into folder and file name and take
 * the extension only from the file name, and the FourCC helpers, which pack four characters into a
 * 32-bit value with the first character in the lowest byte.
 */
#include "base/FourCC.h"
#include "base/Paths.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

struct PathCase {
  const char* path;
  const char* name;
  const char* folder;
  const char* ext;
  const char* changed;  // ChangeFileExt(path, ".scn")
};

TEST(Paths, SplitAtTheLastSlashOnly) {
  const PathCase cases[] = {
      {"/v/clip.avi", "clip.avi", "/v/", ".avi", "/v/clip.scn"},
      {"/v/clip", "clip", "/v/", "", "/v/clip.scn"},
      {"/v.d/clip", "clip", "/v.d/", "", "/v.d/clip.scn"},  // a dot in a folder is no extension
      {"/v/a.b.avi", "a.b.avi", "/v/", ".avi", "/v/a.b.scn"},
      {"/v/12:30 tape.avi", "12:30 tape.avi", "/v/", ".avi", "/v/12:30 tape.scn"},  // ":" is ordinary
      {"clip.avi", "clip.avi", "", ".avi", "clip.scn"},
      {"/v/", "", "/v/", "", "/v/.scn"},
      {"/v/.hidden", ".hidden", "/v/", ".hidden", "/v/.scn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".scn"), c.changed);
  }
  // Without a leading dot the new ending is appended as given once the old extension is cut:
  // "clip" plus "_scn.txt".
  EXPECT_EQ(ChangeFileExt("/v/clip.avi", "_scn.txt"), "/v/clip_scn.txt");
  EXPECT_EQ(IncludeTrailingSlash("/v"), "/v/");
  EXPECT_EQ(IncludeTrailingSlash("/v/"), "/v/");
}

TEST(FourCC, LowestByteIsTheFirstCharacter) {
  // 'd' is 0x64 and sits in the lowest byte, then 'v' 0x76, 's' 0x73 and 'd' 0x64 upward, giving
  // 0x64737664.
  EXPECT_EQ(FourCCFromText("dvsd"), 0x64737664u);
  EXPECT_EQ(FourCCToText(0x64737664u), "dvsd");
  EXPECT_EQ(FourCCFromText("dv"), FourCCFromText("dv  "));  // padded with spaces
  EXPECT_EQ(FourCCFromText("dvsdXYZ"), FourCCFromText("dvsd"));
  EXPECT_EQ(FourCCToText(0).size(), 4);
  EXPECT_EQ(MakeFourCC('i', 'a', 'v', 's'), FourCCFromText("iavs"));
}

}  // namespace
}  // namespace tavrin

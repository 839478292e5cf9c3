// Where an export goes: beside the source or in the output folder, parts
// numbered, and never over the source itself.
#include "exports/DvExport.h"

#include <gtest/gtest.h>

namespace tavrin::exports {
namespace {

TEST(ExportDestination, BesideTheSourceOrInTheFolderAndNeverTheSourceItself) {
  struct Case {
    const char* source;
    ExportContainer container;
    int part;
    bool sameFolder;
    const char* expected;
  };
  const Case cases[] = {
      {"/v/tape.avi", ExportContainer::Mkv, 1, true, "/v/tape.mkv"},
      {"/v/tape.avi", ExportContainer::Mov, 2, true, "/v/tape_2.mov"},
      {"/v/tape.avi", ExportContainer::Mp4, 1, false, "/out/tape.mp4"},
      {"/v/tape.mkv", ExportContainer::Mkv, 1, true, "/v/tape_export.mkv"},
      {"/v/tape.mkv", ExportContainer::Mkv, 2, true, "/v/tape_2.mkv"},
      {"/out/tape.mov", ExportContainer::Mov, 1, false, "/out/tape_export.mov"},
      {"/v/tape.mkv", ExportContainer::Mkv, 1, false, "/out/tape.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ExportDestination(QString::fromLatin1(c.source), c.container, c.part, c.sameFolder, QStringLiteral("/out/")),
              QString::fromLatin1(c.expected));
  }
}

}  // namespace
}  // namespace tavrin::exports

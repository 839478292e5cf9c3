// Arbitrary bytes through the scene file reader. The reader never checks the
// 24 header bytes, so raw bytes reach every record branch.
#include "base/ByteSource.h"
#include "scenes/ReadScnFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tavrin::SceneContext context = [] {
    tavrin::SceneContext c;
    c.Video.emplace();
    c.Video->FrameRate = 25;
    c.Video->Width = 720;
    c.Video->Height = 540;
    return c;
  }();
  tavrin::MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  tavrin::SceneList list;
  const bool complete = tavrin::ReadScnFile(source, list, context);
  // A record after the first takes at least 35 bytes (8 + a 1-byte string
  // + 2 x 4 + 6 + 3 x 4).
  if (list.size() > size / 35 + 1) std::abort();
  if (complete && list.empty()) std::abort();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const tavrin::TSceneClass& scene = *list[i].Scene;
    if (scene.Number != int(i) + 1 || (i == 0 && scene.FirstFrame != 0)) std::abort();
    if (scene.Title.size() > 1023 || scene.SubTitle.size() > 1023) std::abort();
  }
  return 0;
}

// Preloaded into a program under test (LD_PRELOAD) to make FFmpeg's
// libraries look absent: opening one by name fails, as on a machine
// without them. Everything else is opened as usual.
#include <dlfcn.h>

#include <cstring>
#include <initializer_list>

extern "C" void* dlopen(const char* name, int flags) {
  using Open = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (name) {
    for (const char* hidden : {"libavcodec.", "libavformat.", "libavutil.", "libswscale.", "libswresample."})
      if (std::strstr(name, hidden)) return nullptr;
  }
  return next(name, flags);
}

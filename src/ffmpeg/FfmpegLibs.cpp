#include "ffmpeg/FfmpegLibs.h"

#include <dlfcn.h>

#include <cerrno>
#include <type_traits>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace tavrin::media {
namespace {

// The allocation attributes of av_mallocz are not part of its pointer type,
// which is all that is kept here.
#pragma GCC diagnostic ignored "-Wignored-attributes"

// What a function of a library that cannot be opened does: nothing, and
// the result FFmpeg gives for a failure.
template <class Function>
struct Failing;
template <class R, class... Args>
struct Failing<R (*)(Args...)> {
  static R Call(Args...) {
    if constexpr (std::is_pointer_v<R>) return nullptr;
    else if constexpr (!std::is_void_v<R>) return R(AVERROR(ENOSYS));
  }
};

// Opens a library by the versioned name it was built against, noting the
// first failure; the kept handles are never closed, as the functions live
// in them.
void* Open(const char* soname, std::string* missing) {
  void* const lib = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!lib && missing->empty()) {
    const char* why = dlerror();
    *missing = why ? why : soname;
  }
  return lib;
}

FfmpegLibs Load() {
  FfmpegLibs libs;
  void* const avutil = Open("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), &libs.missing);
  void* const avcodec = Open("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), &libs.missing);
  void* const avformat = Open("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), &libs.missing);
  void* const swresample = Open("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), &libs.missing);
  void* const swscale = Open("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), &libs.missing);
#define TAVRIN_FFMPEG_RESOLVE(lib, name)                                                        \
  {                                                                                             \
    void* const found = lib ? dlsym(lib, #name) : nullptr;                                      \
    libs.name = found ? reinterpret_cast<decltype(&::name)>(found) : &Failing<decltype(&::name)>::Call; \
  }
  TAVRIN_FFMPEG_FUNCTIONS(TAVRIN_FFMPEG_RESOLVE)
#undef TAVRIN_FFMPEG_RESOLVE
  return libs;
}

}  // namespace

const FfmpegLibs& Ff() {
  static const FfmpegLibs libs = Load();
  return libs;
}

}  // namespace tavrin::media

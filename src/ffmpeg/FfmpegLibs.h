/*
 * Declares one table of FFmpeg function pointers and its accessor. A single list of functions
 * drives both the table's fields and, in the loader, their lookup by name in the opened libraries.
 * Ff builds the table on its first call and returns the same object afterwards. Each field then
 * holds either the library's function or a stub that returns the failure value, so no field is
 * null. Adding a function takes one entry in the list, naming the library handle it is looked up
 * in.
 */
#pragma once
// FFmpeg's codec, container, scaling and resampling libraries, opened the first time a
// reader or stage needs one of their functions instead of at every start of the
// programs: with them come a hundred further libraries (every codec FFmpeg
// was built with), which cost a command that only reads DV frames most of
// its start-up time.
//
// Call them as Ff().avcodec_open2(...). When the libraries cannot be opened,
// every function fails as FFmpeg reports a failure (null, or AVERROR(ENOSYS)
// for a result code) and does nothing else, so callers need no path of
// their own for it.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace tavrin::media {

// Each entry X(library, name) pairs a library handle with one function; the list is expanded with
// different X macros to declare the fields and to resolve them. The library argument must match a
// handle opened by the loader (avutil, avcodec, avformat, swresample or swscale), since the
// resolving macro uses it as a variable. The name must be declared by one of the headers above,
// since its type is taken with decltype. Every line but the last ends in a backslash.
#define TAVRIN_FFMPEG_FUNCTIONS(X)                                                                      \
  X(avutil, av_buffer_create)                                                                          \
  X(avutil, av_channel_layout_default)                                                                 \
  X(avutil, av_channel_layout_uninit)                                                                  \
  X(avutil, av_frame_alloc)                                                                            \
  X(avutil, av_frame_free)                                                                             \
  X(avutil, av_frame_get_buffer)                                                                       \
  X(avutil, av_frame_make_writable)                                                                    \
  X(avutil, av_dict_free)                                                                              \
  X(avutil, av_dict_set)                                                                               \
  X(avutil, av_dynarray_add)                                                                           \
  X(avutil, av_free)                                                                                   \
  X(avutil, av_log_set_level)                                                                          \
  X(avutil, av_malloc)                                                                                 \
  X(avutil, av_mallocz)                                                                                \
  X(avutil, av_strerror)                                                                               \
  X(avcodec, av_packet_alloc)                                                                          \
  X(avcodec, av_packet_free)                                                                           \
  X(avcodec, av_packet_unref)                                                                          \
  X(avcodec, avcodec_alloc_context3)                                                                   \
  X(avcodec, avcodec_find_decoder)                                                                     \
  X(avcodec, avcodec_find_encoder)                                                                     \
  X(avcodec, avcodec_flush_buffers)                                                                    \
  X(avcodec, avcodec_free_context)                                                                     \
  X(avcodec, avcodec_open2)                                                                            \
  X(avcodec, avcodec_parameters_from_context)                                                          \
  X(avcodec, avcodec_receive_frame)                                                                    \
  X(avcodec, avcodec_receive_packet)                                                                   \
  X(avcodec, avcodec_send_frame)                                                                       \
  X(avcodec, avcodec_send_packet)                                                                      \
  X(avformat, av_find_input_format)                                                                    \
  X(avformat, av_interleaved_write_frame)                                                              \
  X(avformat, av_write_frame)                                                                          \
  X(avformat, av_read_frame)                                                                           \
  X(avformat, av_write_trailer)                                                                        \
  X(avformat, avformat_alloc_context)                                                                  \
  X(avformat, avformat_alloc_output_context2)                                                          \
  X(avformat, avformat_close_input)                                                                    \
  X(avformat, avformat_free_context)                                                                   \
  X(avformat, avformat_index_get_entries_count)                                                        \
  X(avformat, avformat_index_get_entry)                                                                \
  X(avformat, avformat_new_stream)                                                                     \
  X(avformat, avformat_open_input)                                                                     \
  X(avformat, avformat_write_header)                                                                   \
  X(avformat, avio_alloc_context)                                                                      \
  X(avformat, avio_context_free)                                                                       \
  X(swresample, swr_alloc_set_opts2)                                                                   \
  X(swresample, swr_convert)                                                                           \
  X(swresample, swr_free)                                                                              \
  X(swresample, swr_init)                                                                              \
  X(swscale, sws_freeContext)                                                                          \
  X(swscale, sws_getCachedContext)                                                                     \
  X(swscale, sws_scale)

// Each field has the exact pointer type of the FFmpeg declaration it names, so calls through Ff()
// are checked against FFmpeg's own signatures. A field is the library's function when the symbol
// was found. Otherwise it is a stub that does nothing and returns null for pointers,
// AVERROR(ENOSYS) for other results, or nothing for void.
struct FfmpegLibs {
// Only the name is used here; the library argument matters to the resolving macro alone.
#define TAVRIN_FFMPEG_POINTER(lib, name) decltype(&::name) name;
  TAVRIN_FFMPEG_FUNCTIONS(TAVRIN_FFMPEG_POINTER)
#undef TAVRIN_FFMPEG_POINTER
  // Why a library could not be opened (the loader's words), or empty.
  std::string missing;
};

// The table is a function-local static, so C++ initializes it exactly once, even when first called
// from several threads at the same moment. A failure to load lasts for the life of the process, as
// the table is never rebuilt. The opened library handles are never closed, so the pointers stay
// valid.
const FfmpegLibs& Ff();

}  // namespace tavrin::media

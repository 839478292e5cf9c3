#pragma once
// Result and event codes of the pipeline, with the values media frameworks
// of the platform this program first ran on gave them, so that filters and
// the code that drives them speak one language: negative values are failures,
// S_OK and the other non-negative values success.
#include <cstdint>

namespace tavrin::media {

using HRESULT = std::int32_t;

constexpr HRESULT MakeResult(std::uint32_t value) { return HRESULT(value); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = MakeResult(0x00040103);
inline constexpr HRESULT VFW_S_NO_STOP_TIME = MakeResult(0x00040270);

inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);

inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeResult(0x80040200);
inline constexpr HRESULT VFW_E_NEED_OWNER = MakeResult(0x80040201);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeResult(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeResult(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeResult(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeResult(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = MakeResult(0x8004020A);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = MakeResult(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = MakeResult(0x80040212);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeResult(0x80040216);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeResult(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeResult(0x80040218);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MakeResult(0x80040224);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeResult(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeResult(0x8004022A);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MakeResult(0x8004022F);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeResult(0x8004023E);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeResult(0x80040249);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeResult(0x8004025F);
inline constexpr HRESULT VFW_E_NO_TIME_FORMAT = MakeResult(0x80040264);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Events a running pipeline reports (Graph::GetEvent and its callback).
inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;
inline constexpr long EC_QUALITY_CHANGE = 0x0B;
inline constexpr long EC_PAUSED = 0x0E;

}  // namespace tavrin::media

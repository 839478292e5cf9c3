#pragma once
// The program's name and version as shown in window captions, report heads
// and export headers and footers.

namespace tavrin {

inline constexpr const char* kProgramName = "Tavrin";
inline constexpr int kVersionMajor = 8;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionRelease = 7;
inline constexpr const char* kVersionText = "8.3.7";
inline constexpr const char* kLanguageCode = "en";
// Program name, version and language code: "Tavrin 8.3.7 en".
inline constexpr const char* kProgramText = "Tavrin 8.3.7 en";
inline constexpr const char* kHomePage = "https://tavrin.org";

}  // namespace tavrin

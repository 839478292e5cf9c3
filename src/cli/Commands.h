#pragma once
// The commands of the headless front end. Each returns an exit status:
// kExitDone, kExitFailed or kExitUsage.

namespace tavrin::cli {

class CliArgs;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// --report FILE (may be given more than once)
int RunReportCommand(const CliArgs& args);

}  // namespace tavrin::cli

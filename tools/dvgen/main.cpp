// tavrin-dvgen: writes DV test clips with known recording dates, timecodes,
// scenes and sound.
#include "ClipGenerator.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

// Parses the arguments after the program name and generates one clip. Exits 0 after printing usage
// to stdout for --help, 2 after printing the parse error and usage to stderr, and 1 when
// generation throws a std::exception.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  using namespace tavrin::dvgen;
  const ParsedArgs parsed = ParseClipArgs(app.arguments().mid(1));
  if (parsed.help) {
    std::fputs(qPrintable(ClipUsage()), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "tavrin-dvgen: %s\n\n%s", qPrintable(parsed.error), qPrintable(ClipUsage()));
    return 2;
  }
  try {
    GenerateClip(*parsed.options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin-dvgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::fputs("tavrin-cli\n", stdout);
  return 0;
}

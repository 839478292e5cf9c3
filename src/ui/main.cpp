// The desktop program: the main window over the files, folders, playlists
// and switch words of the command line.
#include "base/Version.h"
#include "ui/TUIForm.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(tavrin::kProgramName));
  QApplication::setApplicationDisplayName(QString::fromLatin1(tavrin::kProgramName));
  QApplication::setDesktopFileName(QStringLiteral("tavrin"));
  tavrin::ui::TUIForm window;
  window.SetCommandLine(QApplication::arguments().mid(1));
  window.show();
  return app.exec();
}

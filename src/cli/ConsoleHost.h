#pragma once
// The command engine's host at the command line: questions through
// ConsoleQuestions, status and errors on stderr, a progress bar when stderr
// is a terminal, new files printed on stdout.
#include "commands/CommandHost.h"

#include <QSet>

namespace tavrin::cli {

class ConsoleHost : public commands::CommandHost {
 public:
  explicit ConsoleHost(bool quiet) : quiet_(quiet) {}

  commands::Answer Ask(const QString& question, bool withAll) override;
  void Error(const QString& text, commands::TErrorType kind) override;
  void Message(const QString& text) override;
  void StartProgress(int range) override;
  void SetProgress(int position) override;
  void EndProgress() override;
  void FileAdded(TaviFichier* file) override;
  bool OpenUrl(const QString& url) override;
  bool OpenWithDefault(const QString& path) override;
  bool StartProgram(const QString& program, const QString& path) override;
  bool ShowInFileManager(const QString& path) override;

  // The records of files the commands added (they are not selected again).
  const QSet<const TaviFichier*>& Added() const { return added_; }

 private:
  void DrawBar(int position);
  void ClearBar();

  bool quiet_;
  bool bar_ = false;  // a bar is drawn on the terminal's last line
  int range_ = 0;
  int shownPercent_ = -1;
  QSet<const TaviFichier*> added_;
};

}  // namespace tavrin::cli

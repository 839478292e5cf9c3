#pragma once
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TLinkEdit;

namespace tavrin {
class HelpModel;
enum class HelpOrder;
}  // namespace tavrin

// "Help for Shortcuts, Scripts and Macros": one page per registered list,
// each listing its typed actions by script name, shortcut or switch (the
// list's pop-up menu), and the selected action's shortcut, hint, script
// declaration, switch and comments. A double click runs the action.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(tavrin::HelpModel& model, QWidget* parent = nullptr);
  ~HelpWindow() override;

  // Shows the model's pages again (after a list was registered).
  void Refresh();
  void SetOrder(tavrin::HelpOrder order);

  QTabWidget* Pages() const { return pages_; }
  QListWidget* List(int page) const;
  TLinkEdit* NameLine() const { return name_; }
  QLabel* HintLabel() const { return hint_; }
  QPlainTextEdit* Declaration() const { return declaration_; }
  TLinkEdit* SwitchLine() const { return switch_; }
  TLinkEdit* CommentText() const { return comments_; }

 signals:
  // The user closed the window (the help action is unchecked then).
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowSelected();
  void ShowOrderMenu(QListWidget* list, const QPoint& at);

  tavrin::HelpModel& model_;
  QTabWidget* pages_ = nullptr;
  TLinkEdit* name_ = nullptr;
  QLabel* hint_ = nullptr;
  QPlainTextEdit* declaration_ = nullptr;
  TLinkEdit* switch_ = nullptr;
  TLinkEdit* comments_ = nullptr;
  bool filling_ = false;
};

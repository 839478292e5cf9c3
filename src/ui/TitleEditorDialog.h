#pragma once
// "Edit the title of a scene": the selected scene's caption as two
// templates, a preview of what they give, and applying them to that scene or
// to every scene of the list.
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;

namespace tavrin {
class TitleEditor;
}

namespace tavrin::ui {

class SceneListPane;

class TitleEditorDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit TitleEditorDialog(SceneListPane& scenes, QWidget* parent = nullptr);
  ~TitleEditorDialog() override;

  // The fields take the selected scene's caption turned back into
  // templates, and the dialog shows.
  void Open();

  QString PreviewText() const;

  // Cancel, Escape and the close box.
  void reject() override;

 signals:
  // Cancel or the close box: the owner unchecks its action and hides the
  // dialog.
  void CloseRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTemplates();
  void ShowPreview();

  SceneListPane& scenes_;
  std::unique_ptr<TitleEditor> editor_;
  bool showing_ = false;
  QLineEdit* title_ = nullptr;
  QLineEdit* subTitle_ = nullptr;
  QLabel* preview_ = nullptr;
};

}  // namespace tavrin::ui

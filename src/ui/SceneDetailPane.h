#pragma once
// The scene editor's detail pane ("Scenes Editor"): the selected scene's
// number, position, duration, timecode and datecode, its picture and its
// caption. A click on the caption asks for the title editor, a click on the
// picture for the frame it shows.
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace tavrin {
struct SceneContext;
struct TSceneClass;
}  // namespace tavrin

namespace tavrin::ui {

class SceneDetailPane final : public QWidget {
  Q_OBJECT
 public:
  // The bounds the picture is fitted into.
  static constexpr int kPictureWidth = 128;
  static constexpr int kPictureHeight = 96;
  // What the caption box takes, as in the scene file.
  static constexpr int kMaxCaptionLength = 252;

  explicit SceneDetailPane(QWidget* parent = nullptr);

  // Shows a scene (none: the pane empties).
  void ShowScene(const TSceneClass* scene, const SceneContext& context);
  // The picture box shows the scene's picture again (a new one was chosen).
  void ShowPicture(const TSceneClass& scene);

  QString CaptionText() const;

 signals:
  void CaptionClicked();
  void PictureClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* number_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* timecode_ = nullptr;
  QLabel* datecode_ = nullptr;
  QLabel* picture_ = nullptr;
  QPlainTextEdit* caption_ = nullptr;
};

}  // namespace tavrin::ui

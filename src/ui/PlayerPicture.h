#pragma once
// The player's video window: the last picture of the preview drawn into the
// whole widget (the layout gives it the picture's proportions), black where
// there is none, and the mouse reported for placing the inlay.
#include <QImage>
#include <QWidget>

namespace tavrin::ui {

class PlayerPicture final : public QWidget {
  Q_OBJECT
 public:
  explicit PlayerPicture(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  // Detached: the picture is dropped and black is shown.
  void Detach();

 signals:
  void MousePressed(QPoint position);
  void MouseMoved(QPoint position);
  void MouseReleased(QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

// The full-screen plate: a black window over the whole screen that holds
// the video window while the player is in full screen.
class PlayerPlate final : public QWidget {
  Q_OBJECT
 public:
  explicit PlayerPlate(QWidget* parent = nullptr);

 signals:
  void LeaveRequested();
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace tavrin::ui

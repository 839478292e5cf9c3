/*
 * The video widget keeps the last picture handed to it and stretches it over its whole area, or
 * paints black when there is none. Left-button presses, drags and releases become signals in
 * widget coordinates. The full-screen plate is a frameless black window that turns Escape and
 * double clicks into a request to leave and reports each resize.
 */
#include "ui/PlayerPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tavrin::ui {

PlayerPicture::PlayerPicture(QWidget* parent) : QWidget(parent) {
  // The widget declares that it paints every pixel itself, so paintEvent must cover the whole
  // rectangle in both of its branches.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events arrive only while a button is held, and the handler still checks
  // that it is the left one.
  setMouseTracking(false);
}

void PlayerPicture::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void PlayerPicture::Detach() {
  picture_ = QImage();
  update();
}

void PlayerPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

void PlayerPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit MousePressed(event->position().toPoint());
}

void PlayerPicture::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) emit MouseMoved(event->position().toPoint());
}

void PlayerPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit MouseReleased(event->position().toPoint());
}

PlayerPlate::PlayerPlate(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  // Needed so that the style sheet's black background is painted on a plain QWidget.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("background-color: black;"));
  setWindowTitle(QStringLiteral("Tavrin"));
}

void PlayerPlate::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit LeaveRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlayerPlate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Emitted after the base handling, so listeners see the new size.
  emit Resized();
}

void PlayerPlate::mouseDoubleClickEvent(QMouseEvent*) { emit LeaveRequested(); }

}  // namespace tavrin::ui

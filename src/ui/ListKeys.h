#pragma once
// The keys whose release in a list moves to (or, Delete, takes away) an
// item, after which the list shows the item it is on: the file list and the
// scene list react to the same ones.
#include <Qt>

namespace tavrin::ui {

inline bool IsListMoveKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
      return true;
    default:
      return false;
  }
}

}  // namespace tavrin::ui

#pragma once
#include <QIcon>

namespace tavrin::ui {

// The program's icon: the one installed beside the desktop entry when it is
// found, else the same picture drawn here.
QIcon ProgramIcon();

}  // namespace tavrin::ui

#pragma once
// One binding per kind of control on the settings page. Each works both
// ways: a change by the user goes through the action's recorded setter (so
// a macro records it and the action does all it does when applied), and
// every application of the action, from any source, is shown in the control
// with the control's signals blocked, so nothing is applied twice.
#include <QString>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace tavrin {
class TCheckAction;
class TIntegerAction;
class TKtAction;
class TWidestringAction;
template <class T>
class TValueAction;
}  // namespace tavrin

namespace tavrin::ui {

// A check box bound to a check action or to a boolean action.
void BindCheck(QAbstractButton& box, TKtAction& action);
// A radio group: the checked button's id is the value.
void BindRadio(QButtonGroup& group, TIntegerAction& action);
// An editable drop-down list of proposals, or a plain text field: every
// change of the text applies the text typed so far.
void BindPattern(QComboBox& box, TWidestringAction& action);
void BindText(QLineEdit& field, TWidestringAction& action);
// A text read as a decimal whole number; `fallback` for any other text,
// an empty one included. While the user types, the field keeps what was
// typed (so it can be cleared and a new number typed); when the user leaves
// it or presses Enter it shows the value that was applied.
void BindNumber(QLineEdit& field, TIntegerAction& action, qint32 fallback);
void BindSpin(QSpinBox& spin, TIntegerAction& action);
// Positions of the list stand for `numbers`; any other position, or a typed
// text, applies 0. A value that is none of `numbers` leaves the list as it
// is.
void BindVersionList(QComboBox& box, TIntegerAction& action, const QList<qint32>& numbers);

// What a browse button asks: the chosen path, or empty when cancelled.
using Chooser = std::function<QString(const QString& startFolder)>;

// A read-only folder field with its browse button: the chosen folder is
// given a trailing "/" and applied; `afterChoice` runs after that.
void BindFolder(QLineEdit& field, QAbstractButton& browse, TWidestringAction& action, const Chooser& choose,
                std::function<void()> afterChoice = {});
// A read-only program field: it shows the file name only; the browse dialog
// starts in the program's folder.
void BindProgram(QLineEdit& field, QAbstractButton& browse, TWidestringAction& action, const Chooser& choose);

// `path` with one trailing "/" (also after a Windows-style "\").
QString WithTrailingSlash(const QString& path);
// The folder part of a program's path, with its trailing "/"; empty when
// there is none.
QString FolderOf(const QString& path);

// Runs `show` now and after every application of `action`, while `context`
// lives.
void ShowAlways(TKtAction& action, QWidget& context, std::function<void()> show);

}  // namespace tavrin::ui

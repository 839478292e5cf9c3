/*
 * Ties settings-page controls to actions in both directions. Each Bind function passes ShowAlways
 * a show step that copies the action's value into the control with the control's signals blocked,
 * then connects the control's user signal to the action's setter. The text and number bindings
 * share one Echo flag between their two lambdas, so the show step is skipped while the control
 * itself is applying. Controls, groups and actions are captured by reference, so they must outlive
 * the connections.
 */
#include "ui/SettingBindings.h"

#include "app/TBooleanAction.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TWidestringAction.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <memory>

namespace tavrin::ui {

void ShowAlways(TKtAction& action, QWidget& context, std::function<void()> show) {
  // Running show once here gives the control the current value before any application happens.
  show();
  action.WatchApplied(&context, std::move(show));
}

void BindCheck(QAbstractButton& box, TKtAction& action) {
  // Kind() is checked before each static_cast; an action of any other kind leaves the box unbound.
  auto* check = action.Kind() == ActionKind::Check ? static_cast<TCheckAction*>(&action) : nullptr;
  auto* boolean = action.Kind() == ActionKind::Boolean ? static_cast<TBooleanAction*>(&action) : nullptr;
  if (!check && !boolean) return;
  ShowAlways(action, box, [&box, check, boolean] {
    const QSignalBlocker quiet(&box);
    box.setChecked(check ? check->Checked() : boolean->Value());
  });
  QObject::connect(&box, &QAbstractButton::toggled, &box, [check, boolean](bool on) {
    if (check) check->SetChecked(on);
    else boolean->SetValue(on);
  });
}

void BindRadio(QButtonGroup& group, TIntegerAction& action) {
  // The first button's parent widget serves as the connection context, so an empty group, or a
  // first button without a parent, binds nothing.
  auto* context = group.buttons().isEmpty() ? nullptr : group.buttons().first()->parentWidget();
  if (!context) return;
  ShowAlways(action, *context, [&group, &action] {
    QAbstractButton* button = group.button(action.Value());
    // A value without an item shows no item chosen.
    const bool exclusive = group.exclusive();
    // An exclusive group refuses to uncheck its last checked button. Turning exclusivity off lets
    // every button be unchecked when group.button returns null: with ids 0 to 2 and value 7, no
    // button is checked.
    group.setExclusive(false);
    for (QAbstractButton* b : group.buttons()) {
      const QSignalBlocker quiet(b);
      b->setChecked(b == button);
    }
    group.setExclusive(exclusive);
  });
  QObject::connect(&group, &QButtonGroup::idClicked, context, [&action](int id) {
    // Clicking the item that is already chosen does not apply the same value again.
    if (action.Value() != id) action.SetValue(id);
  });
}

namespace {

// Set while the control itself applies, so that its own application does
// not write the text back under the user's caret.
struct Echo {
  bool fromControl = false;
};

template <class Write>
void ApplyFromControl(Echo& echo, Write&& write) {
  // The flag is cleared after write returns, so only applications caused by this write see it set.
  echo.fromControl = true;
  write();
  echo.fromControl = false;
}

}  // namespace

void BindPattern(QComboBox& box, TWidestringAction& action) {
  // The flag sits in a shared_ptr because both lambdas need the same flag and outlive this
  // function.
  auto echo = std::make_shared<Echo>();
  ShowAlways(action, box, [&box, &action, echo] {
    // An equal text is also left alone, so the caret and the selection stay where they are.
    if (echo->fromControl || box.currentText() == action.Value()) return;
    const QSignalBlocker quiet(&box);
    box.setEditText(action.Value());
  });
  QObject::connect(&box, &QComboBox::editTextChanged, &box, [&action, echo](const QString& text) {
    ApplyFromControl(*echo, [&] { action.SetValue(text); });
  });
}

void BindText(QLineEdit& field, TWidestringAction& action) {
  auto echo = std::make_shared<Echo>();
  ShowAlways(action, field, [&field, &action, echo] {
    if (echo->fromControl || field.text() == action.Value()) return;
    const QSignalBlocker quiet(&field);
    field.setText(action.Value());
  });
  // textEdited is emitted only for edits by the user, not for setText, so showing a value never
  // applies it back.
  QObject::connect(&field, &QLineEdit::textEdited, &field, [&action, echo](const QString& text) {
    ApplyFromControl(*echo, [&] { action.SetValue(text); });
  });
}

void BindNumber(QLineEdit& field, TIntegerAction& action, qint32 fallback) {
  auto echo = std::make_shared<Echo>();
  // This is the only check that compares texts. Through ShowAlways it is skipped while the field
  // applies. Through editingFinished it runs unconditionally: a field cleared with fallback 0
  // stays empty while typing and shows 0 once left.
  const auto show = [&field, &action] {
    const QString text = QString::number(action.Value());
    if (field.text() == text) return;
    const QSignalBlocker quiet(&field);
    field.setText(text);
  };
  ShowAlways(action, field, [show, echo] {
    if (!echo->fromControl) show();
  });
  QObject::connect(&field, &QLineEdit::textEdited, &field, [&action, echo, fallback](const QString& text) {
    bool ok = false;
    // Spaces around the number are ignored, so " 12 " applies 12. Text such as "12a", or a number
    // out of range, fails the conversion and applies the fallback.
    const qint32 number = text.trimmed().toInt(&ok, 10);
    ApplyFromControl(*echo, [&] { action.SetValue(ok ? number : fallback); });
  });
  QObject::connect(&field, &QLineEdit::editingFinished, &field, show);
}

void BindSpin(QSpinBox& spin, TIntegerAction& action) {
  ShowAlways(action, spin, [&spin, &action] {
    const QSignalBlocker quiet(&spin);
    spin.setValue(action.Value());
  });
  QObject::connect(&spin, &QSpinBox::valueChanged, &spin, [&action](int value) {
    if (action.Value() != value) action.SetValue(value);
  });
}

void BindVersionList(QComboBox& box, TIntegerAction& action, const QList<qint32>& numbers) {
  ShowAlways(action, box, [&box, &action, numbers] {
    // A value missing from numbers gives -1 here and keeps the current position.
    const qsizetype at = numbers.indexOf(action.Value());
    if (at < 0) return;
    const QSignalBlocker quiet(&box);
    box.setCurrentIndex(int(at));
  });
  QObject::connect(&box, &QComboBox::activated, &box, [&action, numbers](int index) {
    // activated fires only for a choice by the user; a position outside numbers applies 0.
    action.SetValue(index >= 0 && index < numbers.size() ? numbers[index] : 0);
  });
  if (QLineEdit* edit = box.lineEdit())
    QObject::connect(edit, &QLineEdit::textEdited, &box, [&action] { action.SetValue(0); });
}

QString WithTrailingSlash(const QString& path) {
  // An empty path, or one that already ends in either slash, is returned as it is; "/a/b" becomes
  // "/a/b/".
  if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\')) return path;
  return path + u'/';
}

QString FolderOf(const QString& path) {
  // The later of the two kinds of slash marks the end of the folder: "/usr/bin/tool" gives
  // "/usr/bin/". With no slash both searches give -1, so the result is empty.
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return slash < 0 ? QString() : path.left(slash + 1);
}

void BindFolder(QLineEdit& field, QAbstractButton& browse, TWidestringAction& action, const Chooser& choose,
                std::function<void()> afterChoice) {
  // The field is read-only, so only the browse button changes the value.
  field.setReadOnly(true);
  ShowAlways(action, field, [&field, &action] { field.setText(action.Value()); });
  QObject::connect(&browse, &QAbstractButton::clicked, &field, [&action, choose, afterChoice = std::move(afterChoice)] {
    // A missing chooser counts as a cancel. The dialog starts at the current folder.
    const QString folder = choose ? choose(action.Value()) : QString();
    if (folder.isEmpty()) return;
    action.SetValue(WithTrailingSlash(folder));
    if (afterChoice) afterChoice();
  });
}

void BindProgram(QLineEdit& field, QAbstractButton& browse, TWidestringAction& action, const Chooser& choose) {
  field.setReadOnly(true);
  ShowAlways(action, field, [&field, &action] {
    const QString& path = action.Value();
    // Only the part after the folder is shown: "/usr/bin/tool" shows "tool", and a path without a
    // slash is shown whole.
    field.setText(path.mid(FolderOf(path).size()));
  });
  QObject::connect(&browse, &QAbstractButton::clicked, &field, [&action, choose] {
    const QString program = choose ? choose(FolderOf(action.Value())) : QString();
    if (!program.isEmpty()) action.SetValue(program);
  });
}

}  // namespace tavrin::ui

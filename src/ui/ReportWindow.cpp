/*
 * Runs the AVI report window. The constructor lays out a fixed window with a read-only text view,
 * a "rich text" box and Save and Close buttons. ShowRiffReport drives Build, which runs the
 * RiffReporter walk with hooks that pump the event loop and report cancellation. A request that
 * arrives during a walk is parked in pending_, stops that walk and is built by the next pass of
 * ShowRiffReport's loop. The finished report is kept in report_ for Save and SaveAs. closeEvent
 * sets cancelled_, which both the walk and ShowRiffReport read.
 */
#include "ui/ReportWindow.h"

#include "avi/RiffReport.h"
#include "base/IoError.h"
#include "base/Paths.h"
#include "ui/TLinkEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>

using tavrin::RiffReport;
using tavrin::RiffReporter;

namespace {

const QString kCaption = QStringLiteral("Analyse an AVI file");
const QString kSaveFilter = QStringLiteral("Log files (*.log);;Txt files(*.txt);;All files (*.*)");

}  // namespace

// A top-level window with a title bar, system menu, minimise and close buttons but no maximise
// button. Together with setFixedSize it cannot be resized.
ReportWindow::ReportWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      reporter_(std::make_unique<RiffReporter>()) {
  setObjectName(QStringLiteral("TRiffForm"));
  setWindowTitle(kCaption);
  setFont(QFont(QStringLiteral("Arial"), 9));
  // The children below are placed at absolute pixels in this 592 by 446 area. The text view spans
  // x 8 to 489 and the buttons x 497 to 584, leaving 8 pixels on the right. The Close button ends
  // at y 433, level with the text view's bottom.
  setFixedSize(592, 446);

  mm_ = new TLinkEdit(this);
  mm_->setObjectName(QStringLiteral("mm"));
  mm_->setGeometry(8, 8, 481, 425);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  // 8 points are the 11 pixels of the report's design at 96 dots per inch,
  // and what the saved RTF uses.
  courier.setPointSize(8);
  mm_->setFont(courier);
  mm_->setReadOnly(true);
  // Report lines keep their columns; long ones scroll sideways instead of wrapping.
  mm_->setLineWrapMode(QTextEdit::NoWrap);
  mm_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  cbRichText_ = new QCheckBox(QStringLiteral("rich text"), this);
  cbRichText_->setObjectName(QStringLiteral("cbRichText"));
  cbRichText_->setGeometry(497, 8, 87, 23);
  // Saves default to rich text until the box is unchecked.
  cbRichText_->setChecked(true);

  sauverBtn_ = new QPushButton(QStringLiteral("Save"), this);
  sauverBtn_->setObjectName(QStringLiteral("SauverBtn"));
  sauverBtn_->setToolTip(QStringLiteral("Save a  LOG file."));
  sauverBtn_->setGeometry(497, 40, 87, 27);
  // Stays disabled until Build has a report to save.
  sauverBtn_->setEnabled(false);

  fermerBtn_ = new QPushButton(QStringLiteral("Close"), this);
  fermerBtn_->setObjectName(QStringLiteral("FermerBtn"));
  fermerBtn_->setToolTip(QStringLiteral("Close the window RIFFWALK."));
  fermerBtn_->setGeometry(497, 406, 87, 27);

  connect(sauverBtn_, &QPushButton::clicked, this, &ReportWindow::Save);
  connect(fermerBtn_, &QPushButton::clicked, this, &QWidget::close);
  // Close is the window's cancel button: Escape presses it.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

  // The default chooser. An empty result means the dialog was dismissed, and Save then writes
  // nothing.
  ChooseSavePath = [this](const QString& preset) {
    return QFileDialog::getSaveFileName(this, QString(), preset, kSaveFilter);
  };
}

ReportWindow::~ReportWindow() = default;

// A walk in progress reads cancelled_ through its cancelRequested hook and stops. ShowRiffReport
// also reads it, so it does not show the window again after that walk.
void ReportWindow::closeEvent(QCloseEvent* event) {
  cancelled_ = true;
  QWidget::closeEvent(event);
}

bool ReportWindow::ShowRiffReport(const QString& fileName) {
  // This call can be re-entered from the processEvents in Build's yield hook. The nested call only
  // parks the name and returns true; the outer call's loop builds it.
  if (building_) {
    // The walk under way lets events run; a report started from one of them
    // takes over instead of running inside the first.
    pending_ = fileName;
    return true;
  }
  QString next = fileName;
  bool ok = true;
  // Each pass builds one file. For example, A is requested and B is asked for during A's walk:
  // pending_ becomes B, A's walk stops, Build returns early, and the second pass builds B, after
  // which pending_ is empty and the loop ends.
  while (!next.isEmpty()) {
    const QString current = next;
    // Cleared before Build so that the hook does not cancel the walk at once because of the very
    // request being served.
    pending_.clear();
    sauverBtn_->setEnabled(false);
    fileName_ = current;
    setWindowTitle(QStringLiteral("Header of the file %1").arg(current));
    try {
      Build(current);
      ok = true;
    } catch (const std::exception& e) {
      // An IoError supplies its own reason text; any other exception's what() is decoded as local
      // 8-bit text.
      const auto* io = dynamic_cast<const tavrin::IoError*>(&e);
      const QString reason = io ? io->Reason() : QString::fromLocal8Bit(e.what());
      // On failure the text is emptied and the report dropped, so the Save button disabled above
      // stays disabled.
      mm_->SetRichText(QString());
      report_.reset();
      hide();
      emit StatusText(QStringLiteral("The header of %1 could not be read: %2").arg(current, reason));
      ok = false;
    }
    // A request parked during a failed build is still served by the next pass.
    next = pending_;
  }
  // ok reflects only the last pass. The window is shown only when that pass succeeded and the
  // window was not closed meanwhile.
  if (ok && !cancelled_) {
    show();
    raise();
    activateWindow();
  }
  return ok;
}

void ReportWindow::Build(const QString& fileName) {
  // Reset for each build, so an earlier close does not cancel this walk.
  cancelled_ = false;
  building_ = true;
  mm_->SetRichText(QString());
  tavrin::RiffReportHooks hooks;
  // Keeps the window responsive during the walk, which is also how a close or a new request can
  // arrive.
  hooks.yield = [] { QCoreApplication::processEvents(); };
  hooks.cancelRequested = [this] { return cancelled_ || !pending_.isEmpty(); };
  // Clears building_ on every way out, including an exception from the reporter. Without it, every
  // later call would only be parked.
  auto done = qScopeGuard([this] { building_ = false; });
  RiffReport report = reporter_->Build(fileName, hooks);
  // The text stays empty and Save stays disabled; the caller's loop builds the pending file next.
  if (!pending_.isEmpty()) return;  // replaced by the report asked for meanwhile
  // A missing file is not thrown as an error here, so ShowRiffReport still counts this pass as
  // successful, with no report kept.
  if (!report.FileFound) {
    report_.reset();
    return;
  }
  // A walk stopped by closing keeps its partial report in the text view but leaves the window
  // hidden.
  if (report.Cancelled) hide();
  report_ = std::make_unique<RiffReport>(std::move(report));
  mm_->SetRichText(report_->Markup());
  // Moving the cursor to the start shows the top of the report instead of wherever the cursor was
  // left.
  mm_->moveCursor(QTextCursor::Start);
  sauverBtn_->setEnabled(true);
}

void ReportWindow::Save() {
  // Save is reached through the button, which is enabled only once a report exists.
  if (!report_) return;
  const bool rich = cbRichText_->isChecked();
  // The preset is the analysed file's name with the extension for the chosen format.
  const QString preset = tavrin::RiffReportSavePath(fileName_, rich);
  // The owner may clear ChooseSavePath; nothing is saved then.
  const QString chosen = ChooseSavePath ? ChooseSavePath(preset) : QString();
  if (chosen.isEmpty()) return;
  SaveAs(chosen);
}

bool ReportWindow::SaveAs(const QString& chosen) {
  if (!report_) return false;
  const bool rich = cbRichText_->isChecked();
  // The extension follows the box as it is now. path is the name that the question and the failure
  // message show.
  const QString path = tavrin::RiffReportSavePath(chosen, rich);
  // The dialog asked about the name typed; the extension may have changed
  // since, and with it the file that would be replaced.
  if (path != chosen && QFileInfo::exists(path)) {
    // No is the default button, so pressing Enter keeps the existing file.
    const auto answer = QMessageBox::question(
        this, windowTitle(), QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor is restored on every exit, including the failure return.
  auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  try {
    tavrin::SaveRiffReport(*report_, chosen, rich);
  } catch (const tavrin::IoError& e) {
    emit StatusText(QStringLiteral("The report could not be saved as %1: %2").arg(path, e.Reason()));
    return false;
  }
  return true;
}

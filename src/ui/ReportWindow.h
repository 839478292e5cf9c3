#pragma once
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class TLinkEdit;

namespace tavrin {
struct RiffReport;
class RiffReporter;
}  // namespace tavrin

// "Analyse an AVI file": the RIFF structure report of one video as
// coloured text, saved as RTF or plain text. The window lives for the whole
// run and is reused for every report; closing it hides it and stops a walk
// under way.
class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ReportWindow(QWidget* parent = nullptr);
  ~ReportWindow() override;

  // Builds the report of `fileName` and shows the window. A report that
  // cannot be built is told through StatusText and the window is hidden;
  // false then. Called while a report is being built, it ends that one and
  // builds this one in its place.
  bool ShowRiffReport(const QString& fileName);
  // The analysed file; it presets the save dialog.
  QString FileName() const { return fileName_; }
  bool Building() const { return building_; }

  // Asks where to save, preset with a path; empty when dismissed. A file
  // dialog by default.
  std::function<QString(const QString& preset)> ChooseSavePath;
  // Saves under the name the dialog gave, its extension replaced as the
  // "rich text" box says; asks before replacing another file that name
  // now points at. False when nothing was written.
  bool SaveAs(const QString& chosen);

  TLinkEdit* Text() const { return mm_; }
  QCheckBox* RichTextBox() const { return cbRichText_; }
  QPushButton* SaveButton() const { return sauverBtn_; }
  QPushButton* CloseButton() const { return fermerBtn_; }

 signals:
  // A text for the status bar: why a report or a save failed.
  void StatusText(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Save();
  void Build(const QString& fileName);

  std::unique_ptr<tavrin::RiffReporter> reporter_;
  std::unique_ptr<tavrin::RiffReport> report_;
  QString fileName_;
  TLinkEdit* mm_ = nullptr;
  QCheckBox* cbRichText_ = nullptr;
  QPushButton* sauverBtn_ = nullptr;
  QPushButton* fermerBtn_ = nullptr;
  bool cancelled_ = false;
  bool building_ = false;
  QString pending_;  // a report asked for while another was being built
};

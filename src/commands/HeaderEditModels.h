#pragma once
// The codec and frame-rate dialogs without their widgets (the choices they
// offer and the value each gives), and the in-place edits they lead to,
// refusing a value that cannot be written.
#include "base/FormatSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavrin::commands {

struct CodecTexts {
  static inline const QString Caption = QStringLiteral("Fix the video codec");
  static inline const QString Prompt = QStringLiteral("Indicate the new codec");
  static inline const QString ChoiceHint = QStringLiteral("Choose the desired codec");
  static inline const QStringList Items = {QStringLiteral("dvsd (Microsoft)"), QStringLiteral("dsvd"),
                                           QStringLiteral("CDVC (Canopus)"), QStringLiteral("personalized")};
  static inline const QString EditLabel = QStringLiteral("Personalized codec");
  static inline const QString EditHint = QStringLiteral("Indicate the personalized codec (4 characters)");
  static inline const QString EditUnit = QStringLiteral("(4 characters)");
  static inline const QString OkHint = QStringLiteral("Validate the change of codec.");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString CancelHint =
      QStringLiteral("Cancel the command \"Change the codec\" \r\nwithout applying a modification.");
};

struct FrameRateTexts {
  static inline const QString Caption = QStringLiteral("Fix the video framerate");
  static inline const QString Prompt =
      QStringLiteral("Indicate the new framerate in frames/sec.\r\nThe audio frequency will remain unchanged.");
  static inline const QString ChoiceHint = QStringLiteral("Choose a framerate.");
  static inline const QStringList Items = {QStringLiteral("25 frames/sec (Pal)"),
                                           QStringLiteral("29,97 frames/sec (NTSC)"), QStringLiteral("personalized")};
  static inline const QString EditLabel = QStringLiteral("Personalized frequency");
  static inline const QString EditHint =
      QStringLiteral("Indicate the frequency with a decimal number\r\n(with a comma for a french system).");
  static inline const QString EditUnit = QStringLiteral("frames/sec");
  static inline const QString OkHint = QStringLiteral("Apply the new framerate.");
  static inline const QString Cancel = QStringLiteral("Cancel");
  static inline const QString CancelHint =
      QStringLiteral("Cancel the command \"Fix the framerate\" \r\nwithout applying a modification.");
};

// What both dialogs share: a radio group whose last item enables the edit.
class ChoiceWithEditModel {
 public:
  explicit ChoiceWithEditModel(int personalizedItem) : personalized_(personalizedItem) {}

  int Item() const { return item_; }  // -1 before anything was chosen
  void Choose(int item);              // an index outside the items is ignored
  QString EditText() const { return editText_; }
  void SetEditText(const QString& text) { editText_ = text; }
  bool EditEnabled() const { return item_ == personalized_; }
  // Whether the focus goes into the edit: on choosing the last item, or on
  // showing the dialog with it chosen.
  bool EditFocused() const { return editFocused_; }

 protected:
  void Shown() { editFocused_ = EditEnabled(); }

  int personalized_;
  int item_ = -1;
  QString editText_;
  bool editFocused_ = false;
};

class CodecChoiceModel : public ChoiceWithEditModel {
 public:
  CodecChoiceModel() : ChoiceWithEditModel(3) {}
  // Before a showing: the first one in a run preselects from the current
  // file's codec; later ones keep the previous choice.
  void Show(const QString& currentCodec);
  // The FourCC text; for the last item the edit's text padded with spaces or
  // cut to four characters.
  QString Ok() const;
  // Why OK cannot give a code: a personalized code that is blank or holds
  // a character outside printable ASCII (a FourCC is four such bytes).
  // Nothing when OK may close the dialog.
  std::optional<QString> OkProblem() const;
};

class FrameRateChoiceModel : public ChoiceWithEditModel {
 public:
  FrameRateChoiceModel() : ChoiceWithEditModel(2) {}
  // As for the codec, from the current file's frame rate; `settings` writes
  // the rate into an empty edit.
  void Show(double currentRate, const FormatSettings& settings);
  void Show(double currentRate);  // current settings
  // 25, 29.97 or the edit's number; nothing for an edit text that is none.
  std::optional<double> Ok(const FormatSettings& settings) const;
  std::optional<double> Ok() const;  // current settings
  // Why OK cannot give a rate: a personalized text that is no number, or a
  // rate the header cannot hold (FrameRateStorable). Nothing when OK may
  // close the dialog.
  std::optional<QString> OkProblem(const FormatSettings& settings) const;
  std::optional<QString> OkProblem() const;  // current settings
};

// Whether the video stream header can hold the rate: it is stored as
// 1000000 / dwScale, with a 32-bit dwScale of at least 1.
bool FrameRateStorable(double framesPerSecond);

// The edits the dialogs' values lead to. Each refuses a value that cannot
// be stored before touching the file, and reports a failure: nothing when
// done, the reason otherwise. A file without the located fields is left as
// it is and counts as done. A file the user may not write to is opened for
// the edit and given back its permissions afterwards, whatever happened.
std::optional<QString> ChangeVideoCodec(const QString& fileName, const QString& fourCCText);
std::optional<QString> ChangeVideoFrameRate(const QString& fileName, double framesPerSecond);

}  // namespace tavrin::commands

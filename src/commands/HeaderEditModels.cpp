/*
 * Implements the codec and frame-rate choice models and the in-place header edits their values
 * lead to. Show preselects an item from the file's current value only while nothing has been
 * chosen yet (item_ below 0), so later showings keep the previous choice. Ok turns the chosen item
 * into a value, and OkProblem checks that value before the dialog may close. ChangeVideoCodec and
 * ChangeVideoFrameRate validate their value first, then hold a WritableForEdit across the write so
 * the file's permissions are put back when they return.
 */
#include "commands/HeaderEditModels.h"

#include "avi/VideoHeaderFields.h"
#include "base/FourCC.h"
#include "base/IoError.h"
#include "base/TextFormat.h"

#include <QFile>
#include <cmath>
#include <stdexcept>

namespace tavrin::commands {

// A negative index, or one past the personalized item, leaves both the choice and the focus as
// they were; choosing the personalized item sends the focus into the edit.
void ChoiceWithEditModel::Choose(int item) {
  if (item < 0 || item > personalized_) return;
  item_ = item;
  editFocused_ = EditEnabled();
}

void CodecChoiceModel::Show(const QString& currentCodec) {
  if (item_ < 0) {
    const QString codec = currentCodec.toLower();
    // The comparison is on the lowercased text, so "DVSD" or "cdvc" also select a preset, while Ok
    // still gives "CDVC" in capitals for item 2.
    if (codec == u"dvsd") {
      item_ = 0;
    } else if (codec == u"dsvd") {
      item_ = 1;
    } else if (codec == u"cdvc") {
      item_ = 2;
    } else {
      // Unlike the frame-rate model, this replaces whatever the edit held with the file's codec.
      item_ = personalized_;
      editText_ = currentCodec;
    }
  }
  Shown();
}

QString CodecChoiceModel::Ok() const {
  switch (item_) {
    case 0: return QStringLiteral("dvsd");
    case 1: return QStringLiteral("dsvd");
    case 2: return QStringLiteral("CDVC");
    // Example: "ab" becomes "ab  " and "abcdef" becomes "abcd", so the result always has four
    // characters.
    default: return (editText_ + QStringLiteral("    ")).left(4);
  }
}

void FrameRateChoiceModel::Show(double currentRate, const FormatSettings& settings) {
  if (item_ < 0) {
    // An exact comparison: only a rate of exactly 25 selects the PAL item.
    if (currentRate == 25.0) {
      item_ = 0;
    } else if (std::fabs(currentRate * 1001.0 - 30000.0) < 1.0) {
      item_ = 1;
    } else {
      item_ = personalized_;
      // Text typed at an earlier showing is kept; only an empty edit receives the current rate.
      if (editText_.isEmpty()) editText_ = FloatToStr(currentRate, settings);
    }
  }
  Shown();
}

void FrameRateChoiceModel::Show(double currentRate) { Show(currentRate, *CurrentFormatSettings()); }

std::optional<double> FrameRateChoiceModel::Ok(const FormatSettings& settings) const {
  switch (item_) {
    case 0: return 25.0;
    // The NTSC item gives 29.97 itself, not 30000/1001.
    case 1: return 29.97;
    // Nothing when the edit's text is no number under `settings`.
    default: return TryStrToFloat(editText_, settings);
  }
}

std::optional<double> FrameRateChoiceModel::Ok() const { return Ok(*CurrentFormatSettings()); }

std::optional<QString> CodecChoiceModel::OkProblem() const {
  // The preset codes always pass.
  if (item_ != personalized_) return std::nullopt;
  // Ok pads to four characters, so an empty edit gives four blanks and is refused by the trimmed
  // test.
  const QString code = Ok();
  if (code.trimmed().isEmpty()) return QStringLiteral("Indicate a codec of 1 to 4 characters.");
  for (const QChar c : code)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E)
      return QStringLiteral("A codec holds only printable ASCII characters (letters, digits, signs).");
  return std::nullopt;
}

std::optional<QString> FrameRateChoiceModel::OkProblem(const FormatSettings& settings) const {
  const std::optional<double> rate = Ok(settings);
  // A text that is no number and a number the header cannot hold both get the same message.
  if (!rate || !FrameRateStorable(*rate))
    return QStringLiteral("Indicate a number of frames/sec above 0.");
  return std::nullopt;
}

std::optional<QString> FrameRateChoiceModel::OkProblem() const { return OkProblem(*CurrentFormatSettings()); }

bool FrameRateStorable(double framesPerSecond) {
  if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) return false;
  // Example: 25 fps gives a scale of 40000 and 29.97 gives 33366.7, rounded to 33367; above
  // 2,000,000 fps the scale rounds to 0, and below about 0.000233 fps it exceeds 32 bits, so both
  // are refused.
  const double scale = std::nearbyint(1000000.0 / framesPerSecond);
  return scale >= 1 && scale <= 4294967295.0;
}

namespace {

// Lets the edit open a file the user may not write to, and puts its
// permissions back when done, also when the edit failed.
class WritableForEdit {
 public:
  // A missing file is left alone and changed_ stays false, so the destructor does nothing.
  explicit WritableForEdit(const QString& fileName) : file_(fileName) {
    if (!QFile::exists(fileName)) return;
    // The "user" flags describe this process's access (all of them for
    // root); setting them back would grant the owner write access.
    kept_ = QFile::permissions(fileName) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Only an owner without write access is changed, and changed_ records whether setPermissions
    // succeeded, so a failed attempt is never undone.
    if (!kept_.testFlag(QFileDevice::WriteOwner))
      changed_ = QFile::setPermissions(fileName, kept_ | QFileDevice::WriteOwner);
  }
  ~WritableForEdit() {
    if (changed_) QFile::setPermissions(file_, kept_);
  }
  WritableForEdit(const WritableForEdit&) = delete;
  WritableForEdit& operator=(const WritableForEdit&) = delete;

 private:
  QString file_;
  QFileDevice::Permissions kept_;
  bool changed_ = false;
};

}  // namespace

std::optional<QString> ChangeVideoCodec(const QString& fileName, const QString& fourCCText) {
  // Only the first four characters are written.
  const QString code = fourCCText.left(4);
  // A code of blanks would make the stream undecodable by any program, and a
  // character beyond one byte would be stored as another one.
  if (code.trimmed().isEmpty())
    return QStringLiteral("Cannot change the codec of %1: the new codec is empty").arg(fileName);
  // This check is looser than the dialog's: control characters and 0x80 to 0xFF pass here.
  for (const QChar c : code)
    if (c.unicode() > 0xFF)
      return QStringLiteral("Cannot change the codec of %1: \"%2\" is no four-character code").arg(fileName, code);
  // Held until the return, so the permissions come back after the write, whatever its result.
  WritableForEdit writable(fileName);
  QString error;
  // The reason that WriteCodecFourCC fills in becomes the returned failure.
  if (!WriteCodecFourCC(fileName, FourCCFromText(code), &error)) return error;
  return std::nullopt;
}

std::optional<QString> ChangeVideoFrameRate(const QString& fileName, double framesPerSecond) {
  if (!FrameRateStorable(framesPerSecond))
    return QStringLiteral("Cannot change the frame rate of %1: %2 frames/sec cannot be stored")
        .arg(fileName, FloatToStr(framesPerSecond));
  WritableForEdit writable(fileName);
  // IoError and std::invalid_argument become the returned reason; other exception types are not
  // caught here.
  try {
    WriteVideoFrameRate(fileName, framesPerSecond);
  } catch (const IoError& e) {
    return e.Text();
  } catch (const std::invalid_argument& e) {
    return QString::fromStdString(e.what());
  }
  return std::nullopt;
}

}  // namespace tavrin::commands

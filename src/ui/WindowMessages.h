#pragma once
// The messages other threads and the window's own timer post to the main
// window. Their numbers are those the rest of the program has always used
// (WM_USER is 0x400), kept so that a log or a peer naming one still means
// the same thing; each travels as a posted Qt event whose type is derived
// from the number.
#include <QEvent>
#include <QString>

#include <cstdint>

namespace tavrin::ui {

inline constexpr int kWmUser = 0x400;
inline constexpr int WM_POSITION_TEXTS = kWmUser + 2002;    // 3026
inline constexpr int WM_PLAY_STATE = kWmUser + 2003;        // 3027
inline constexpr int WM_ASPECT_CHANGED = kWmUser + 2004;    // 3028
inline constexpr int WM_REBUILD_PREVIEW = kWmUser + 22401;  // 23425
inline constexpr int WM_SELECT_FIRST = kWmUser + 22402;     // 23426

// The texts shown for the current playback position: what the player's
// timer leaves for the window (message 3026).
struct TDisplayRecord {
  QString Datecode;
  QString Timecode;
  std::int32_t Slider = 0;  // 0 ... 1000
  QString Position;
  QString Audio1;
  QString Audio2;
  QString ImageSize;
};

// One posted window message. The position texts travel by value, so the
// sender may change its record as soon as it has posted.
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(int message, qintptr wParam = 0) : QEvent(TypeOf(message)), message_(message), wParam_(wParam) {}
  WindowMessageEvent(const TDisplayRecord& texts)
      : QEvent(TypeOf(WM_POSITION_TEXTS)), message_(WM_POSITION_TEXTS), texts_(texts) {}

  int Message() const { return message_; }
  qintptr WParam() const { return wParam_; }
  const TDisplayRecord& Texts() const { return texts_; }

  // Qt's user event range starts at 1000; the message numbers sit well
  // inside it.
  static QEvent::Type TypeOf(int message) { return QEvent::Type(QEvent::User + message); }
  static bool IsWindowMessage(const QEvent* event) {
    const int t = int(event->type());
    return t == TypeOf(WM_POSITION_TEXTS) || t == TypeOf(WM_PLAY_STATE) || t == TypeOf(WM_ASPECT_CHANGED) ||
           t == TypeOf(WM_REBUILD_PREVIEW) || t == TypeOf(WM_SELECT_FIRST);
  }

 private:
  int message_;
  qintptr wParam_ = 0;
  TDisplayRecord texts_;
};

}  // namespace tavrin::ui

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace quorvane {

// The window class every top-level window of the host belongs to.
inline constexpr const char* kWindowClassName = "VANTRO_RUNNER_WIN32_WINDOW";

// Posted to a top-level window that moved to a screen of another DPI; carries the rectangle
// that keeps the window's logical size at the new DPI.
class DpiChangedEvent : public QEvent {
 public:
  explicit DpiChangedEvent(const QRect& suggestedRect);
  static QEvent::Type eventType();
  const QRect& suggestedRect() const { return _suggestedRect; }

 private:
  QRect _suggestedRect;
};

// A plain top-level window whose messages (the window's events) go to handleWindowMessage.
// The object and the window are separate: the window exists between openWindow and its
// destruction (closing it, teardown or the object's end). UI thread only.
class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window hidden, with origin and size in logical (96 DPI) units scaled to the
  // DPI of the screen nearest to the origin; true when the window exists and onCreated agreed.
  bool openWindow(const std::string& title, const Point& origin, const Size& size);
  // Shows the window in its normal state; false when there is no window.
  bool makeVisible();
  // Brings a shown window to the front and gives it the focus, restored when minimised (a
  // maximised or full-screen one stays so); false when there is no shown window.
  bool bringToFront();
  // Runs onDestroyed and destroys the window, if any.
  void teardown();
  // Puts the child into the window, filling its client area, and gives it the keyboard focus;
  // each time the window becomes active again, the control inside the child that had the focus
  // gets it back.
  void embedChild(QWidget* child);
  // The client area in the window's own coordinates; empty without a window.
  QRect clientRect() const;
  // Whether closing the window ends the application's event loop.
  void setQuitWhenClosed(bool quitWhenClosed);
  // The top-level window, or null.
  QWidget* handle() const { return windowHandle.data(); }

  // The window procedure of the window class.
  static bool windowProcedure(QWidget* window, QEvent* event);

 protected:
  // Handles one message of the window; true when it was handled.
  virtual bool handleWindowMessage(QWidget* window, QEvent* event);
  // Called at the end of openWindow; false makes openWindow fail.
  virtual bool onCreated();
  // Called by teardown before the window is destroyed.
  virtual void onDestroyed();

 private:
  static int liveWindowCount;

  bool quitOnClose = false;
  QPointer<QWidget> windowHandle;
  QPointer<QWidget> childContent;
};

// The window geometry for `dpi`: each value times dpi / 96, truncated toward zero.
QRect scaleToDpi(const Win32Window::Point& origin, const Win32Window::Size& size, int dpi);

// `wanted` made to fit `available` (a screen's area without its panels): no larger than it,
// moved inside it where it sticks out. An empty `available` leaves `wanted` as it is.
QRect fitInto(const QRect& wanted, const QRect& available);

// The title bar rule: dark when applications use the dark theme (value 0), light for any other
// value, and no change when the value could not be read.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// Applies the desktop's light/dark preference to the window's title bar.
void applyTitleBarTheme(QWidget* window);

}  // namespace quorvane

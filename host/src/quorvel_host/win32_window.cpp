#include "quorvel_host/win32_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "quorvel_host/platform/platform.h"
#include "vantro/engine.h"

namespace quorvane {

namespace {

constexpr int kDefaultDpi = 96;
const char* const kInstanceName = "quorvel";

// Process-wide record of the window class; created on first use and never freed.
class WindowClassRegistrar {
 public:
  static WindowClassRegistrar* instance() {
    static auto* registrar = new WindowClassRegistrar();
    return registrar;
  }

  const char* registerWindowClass() {
    windowClassRegistered = true;
    return kWindowClassName;
  }

  void unregisterWindowClass() { windowClassRegistered = false; }

 private:
  bool windowClassRegistered = false;
};

int scaled(int value, double scale) {
  const double result = std::trunc(value * scale);
  return static_cast<int>(std::clamp(result, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

QScreen* screenNearestTo(const QPoint& point) {
  if (QScreen* screen = QGuiApplication::screenAt(point)) return screen;
  QScreen* nearest = QGuiApplication::primaryScreen();
  long long best = std::numeric_limits<long long>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const long long dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const long long dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

// The native side of a host window: hands every event to the window procedure, reports moves to
// a screen of another DPI as DpiChangedEvent, and closes when the window system asks although a
// modal dialog blocks it or an open list holds the keyboard.
class WindowSurface : public QWidget, public QAbstractNativeEventFilter {
 public:
  explicit WindowSurface(Win32Window* owner) : _owner(owner) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~WindowSurface() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  // Qt drops the window system's close of a window that a window-modal or application-modal
  // dialog blocks (only QWindow::close gets through), so the window manager's close button would
  // do nothing while any dialog stands over the window. The close is made here instead; a close
  // of the dialog itself is the dialog's own and stays with it.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
    if (_owner == nullptr || !platform::isCloseRequest(eventType, message, this)) return false;
    QWindow* native = windowHandle();
    QWindow* modal = QGuiApplication::modalWindow();
    if (native == nullptr || modal == nullptr || modal == native) return false;
    native->close();
    return true;
  }

  // An open drop-down list or menu holds the keyboard, so the window manager never sees Alt+F4:
  // the list gets it (first as a shortcut override, with which a combo box's list closes itself).
  // Then the list closes and so does the window it belongs to, the window the window manager
  // would have closed. The window closes from the event loop: its content, which it destroys, is
  // still handling this key.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (_owner == nullptr || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)) {
      return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    QWidget* popup = QApplication::activePopupWidget();
    if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::AltModifier || popup == nullptr) {
      return false;
    }
    // A completer's list has no parent; its field takes its focus.
    QWidget* from = popup->parentWidget() ? popup->parentWidget() : popup->focusProxy();
    QWidget* under = from ? from->window() : QApplication::activeWindow();
    if (under == nullptr || !isOwnWindow(under)) return false;
    for (QWidget* open = popup; open != nullptr;) {
      open->close();
      QWidget* next = QApplication::activePopupWidget();
      open = next == open ? nullptr : next;
    }
    // Dropped should the window go first.
    QMetaObject::invokeMethod(
        under, [under] { under->close(); }, Qt::QueuedConnection);
    event->accept();
    return true;
  }

  Win32Window* owner() const { return _owner; }
  bool defaultEvent(QEvent* event) { return QWidget::event(event); }

  // The window is gone for its owner; the widget itself goes from the event loop.
  void destroyLater() {
    _owner = nullptr;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
  }

  void watchScreen() {
    QWindow* native = windowHandle();
    if (native == nullptr) return;
    _dpi = vantro::dpiForScreen(native->screen());
    QObject::connect(native, &QWindow::screenChanged, this, [this](QScreen* screen) {
      const int dpi = vantro::dpiForScreen(screen);
      if (dpi == _dpi) return;
      const double ratio = static_cast<double>(dpi) / _dpi;
      _dpi = dpi;
      const QRect frame = frameGeometry();
      QRect suggested(frame.topLeft(), QSize(scaled(width(), ratio), scaled(height(), ratio)));
      QCoreApplication::postEvent(this, new DpiChangedEvent(suggested));
    });
  }

 protected:
  bool event(QEvent* event) override { return Win32Window::windowProcedure(this, event); }

 private:
  // This window or a window opened over it (a dialog), whose parents lead here.
  bool isOwnWindow(const QWidget* window) const {
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
      if (w == this) return true;
    }
    return false;
  }

  Win32Window* _owner;
  int _dpi = kDefaultDpi;
};

}  // namespace

int Win32Window::liveWindowCount = 0;

DpiChangedEvent::DpiChangedEvent(const QRect& suggestedRect)
    : QEvent(eventType()), _suggestedRect(suggestedRect) {}

QEvent::Type DpiChangedEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

Win32Window::Win32Window() {
  ++liveWindowCount;
}

Win32Window::~Win32Window() {
  --liveWindowCount;
  teardown();
}

bool Win32Window::openWindow(const std::string& title, const Point& origin, const Size& size) {
  teardown();
  const char* windowClass = WindowClassRegistrar::instance()->registerWindowClass();

  QScreen* screen = screenNearestTo(QPoint(origin.x, origin.y));
  const QRect geometry = fitInto(scaleToDpi(origin, size, vantro::dpiForScreen(screen)),
                                 screen ? screen->availableGeometry() : QRect());

  auto* surface = new WindowSurface(this);
  windowHandle = surface;
  surface->setWindowTitle(QString::fromStdString(title));
  surface->setCursor(Qt::ArrowCursor);
  surface->move(geometry.topLeft());
  surface->resize(geometry.size());
  surface->winId();  // the native window exists from here on, still hidden
  if (surface->windowHandle() == nullptr) {
    windowHandle = nullptr;
    delete surface;
    return false;
  }
  surface->watchScreen();
  platform::setWindowClass(surface, kInstanceName, windowClass);

  applyTitleBarTheme(surface);
  return onCreated();
}

bool Win32Window::makeVisible() {
  if (!windowHandle) return false;
  windowHandle->showNormal();
  return true;
}

bool Win32Window::bringToFront() {
  if (!windowHandle || !windowHandle->isVisible()) return false;
  windowHandle->setWindowState((windowHandle->windowState() & ~Qt::WindowMinimized) |
                               Qt::WindowActive);
  windowHandle->raise();
  windowHandle->activateWindow();
  return true;
}

void Win32Window::teardown() {
  onDestroyed();
  if (windowHandle) {
    QWidget* window = windowHandle.data();
    windowHandle = nullptr;
    delete window;
  }
  if (liveWindowCount == 0) WindowClassRegistrar::instance()->unregisterWindowClass();
}

void Win32Window::embedChild(QWidget* child) {
  childContent = child;
  if (child == nullptr || !windowHandle) return;
  child->setParent(windowHandle.data());
  child->setGeometry(clientRect());
  child->show();
  child->update();
  child->setFocus();
}

QRect Win32Window::clientRect() const {
  if (!windowHandle) return {};
  return QRect(QPoint(0, 0), windowHandle->size());
}

void Win32Window::setQuitWhenClosed(bool quitWhenClosed) {
  quitOnClose = quitWhenClosed;
}

bool Win32Window::windowProcedure(QWidget* window, QEvent* event) {
  auto* surface = static_cast<WindowSurface*>(window);
  if (Win32Window* owner = surface->owner()) return owner->handleWindowMessage(window, event);
  return surface->defaultEvent(event);
}

bool Win32Window::handleWindowMessage(QWidget* window, QEvent* event) {
  auto* surface = static_cast<WindowSurface*>(window);
  switch (event->type()) {
    case QEvent::Close: {
      // A closed window is destroyed, and with it the view it holds.
      surface->defaultEvent(event);
      if (!event->isAccepted()) return true;
      windowHandle = nullptr;
      surface->destroyLater();
      teardown();
      if (quitOnClose) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
      }
      return true;
    }
    case QEvent::Resize:
      surface->defaultEvent(event);
      if (childContent) childContent->setGeometry(clientRect());
      return true;
    case QEvent::WindowActivate:
      surface->defaultEvent(event);
      // The control inside the content that had the focus gets it back (Qt restores the window's
      // focus widget after this event); only a content without one takes the focus itself.
      if (childContent && !childContent->isAncestorOf(window->focusWidget())) {
        childContent->setFocus();
      }
      return true;
    case QEvent::ThemeChange:
      surface->defaultEvent(event);
      applyTitleBarTheme(window);
      return true;
    default:
      break;
  }
  if (event->type() == DpiChangedEvent::eventType()) {
    const QRect suggested = static_cast<DpiChangedEvent*>(event)->suggestedRect();
    window->move(suggested.topLeft());
    window->resize(suggested.size());
    return true;
  }
  if (!windowHandle) return false;
  return static_cast<WindowSurface*>(windowHandle.data())->defaultEvent(event);
}

bool Win32Window::onCreated() {
  return true;
}

void Win32Window::onDestroyed() {}

QRect scaleToDpi(const Win32Window::Point& origin, const Win32Window::Size& size, int dpi) {
  const double scale = dpi / static_cast<double>(kDefaultDpi);
  return QRect(scaled(origin.x, scale), scaled(origin.y, scale), scaled(size.width, scale),
               scaled(size.height, scale));
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) return std::nullopt;
  return *appsUseLightTheme == 0;
}

void applyTitleBarTheme(QWidget* window) {
  if (std::optional<bool> dark = darkTitleBarFor(platform::readAppsUseLightTheme())) {
    platform::setDarkTitleBar(window, *dark);
  }
}

QRect fitInto(const QRect& wanted, const QRect& available) {
  if (available.isEmpty()) return wanted;
  const QSize size = wanted.size().boundedTo(available.size());
  const int x = std::clamp(wanted.x(), available.left(), available.right() + 1 - size.width());
  const int y = std::clamp(wanted.y(), available.top(), available.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

}  // namespace quorvane

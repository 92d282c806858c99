#include "quorvel_host/platform/platform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QtGui/qguiapplication_platform.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QVariant>

namespace quorvane::platform {

namespace {

// Answers within this bound or counts as "no setting": the window is waiting for it.
constexpr int kPortalTimeoutMs = 1000;

xcb_connection_t* x11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

void setProperty(QWidget* window, const char* name, xcb_atom_t type, const std::string& value) {
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr || window == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_atom_t property = internAtom(connection, name);
  if (property == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, type, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(connection);
}

}  // namespace

void attachConsole() {}

void initializeCom() {}

void uninitializeCom() {}

std::uint32_t appsUseLightThemeFromColorScheme(std::uint32_t colorScheme) {
  // Only an explicit dark preference makes applications dark; "no preference" is light.
  return colorScheme == 1 ? 0u : 1u;
}

std::optional<std::uint32_t> readAppsUseLightTheme() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                                     "/org/freedesktop/portal/desktop",
                                                     "org.freedesktop.portal.Settings", "Read");
  call << QString("org.freedesktop.appearance") << QString("color-scheme");
  QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  // The portal wraps the value in one or two variants, depending on its version.
  QVariant value = reply.arguments().first();
  for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  if (value.typeId() != QMetaType::UInt) return std::nullopt;
  return appsUseLightThemeFromColorScheme(value.toUInt());
}

void setDarkTitleBar(QWidget* window, bool dark) {
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr) return;
  // Window managers that draw the title bar read the theme variant the window asks for.
  setProperty(window, "_GTK_THEME_VARIANT", internAtom(connection, "UTF8_STRING"),
              dark ? "dark" : "light");
}

void setWindowClass(QWidget* window, const char* instanceName, const char* className) {
  std::string value = std::string(instanceName) + '\0' + className + '\0';
  setProperty(window, "WM_CLASS", XCB_ATOM_STRING, value);
}

bool isCloseRequest(const QByteArray& eventType, void* message, const QWidget* window) {
  if (eventType != "xcb_generic_event_t" || message == nullptr || window == nullptr) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event another client sent, as the window manager sends this one.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (client->format != 32 ||
      client->window != static_cast<xcb_window_t>(window->internalWinId())) {
    return false;
  }
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr) return false;
  // One connection per process: the atoms are asked for once.
  static const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
  static const xcb_atom_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
  return protocols != XCB_ATOM_NONE && client->type == protocols &&
         client->data.data32[0] == deleteWindow;
}

}  // namespace quorvane::platform

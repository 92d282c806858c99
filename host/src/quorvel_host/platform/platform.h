#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QWidget>

// The few facilities of the host that differ between operating systems. Only the Linux
// implementation exists.
namespace quorvane::platform {

// Makes the parent's console the diagnostics console. A Linux process inherits its parent's
// terminal, so there is nothing to do.
void attachConsole();

// COM start-up and shut-down; Linux has no counterpart.
void initializeCom();
void uninitializeCom();

// The desktop's light/dark preference in the form of the "AppsUseLightTheme" value: 0 when
// applications use the dark theme, non-zero when they use the light one; std::nullopt when no
// such setting can be read.
std::optional<std::uint32_t> readAppsUseLightTheme();

// The colour-scheme setting of the desktop (0 no preference, 1 prefer dark, 2 prefer light)
// as an "AppsUseLightTheme" value.
std::uint32_t appsUseLightThemeFromColorScheme(std::uint32_t colorScheme);

// Asks the window system for a dark or light title bar, where it takes such a hint.
void setDarkTitleBar(QWidget* window, bool dark);

// Gives the window its window class, where the window system knows window classes.
void setWindowClass(QWidget* window, const char* instanceName, const char* className);

// Whether a native message, as a native event filter receives it, is the window system asking to
// close `window` (its close button, the window manager's close).
bool isCloseRequest(const QByteArray& eventType, void* message, const QWidget* window);

}  // namespace quorvane::platform

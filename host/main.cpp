// The quorvel executable: opens the main window, runs the engine with the application module
// from the "data" folder beside the executable, and returns when the window is closed.

#include <QApplication>

#include "quorvel_host/engine_window.h"
#include "quorvel_host/platform/platform.h"
#include "quorvel_host/utils.h"
#include "vantro/engine_project.h"

int main(int argc, char** argv) {
  using namespace quorvane;

  platform::attachConsole();
  platform::initializeCom();

  vantro::EngineProject project("data");
  // Taken before the toolkit sees the command line: the module gets it as it was given.
  project.entryArguments = commandLineArgumentsUtf8(argc, argv);

  // Qt's own high-DPI scaling: every size of the window and the module is in device-independent
  // pixels, so texts, controls and pictures grow together on a scaled display.
  QApplication application(argc, argv);
  // Only the main window's own close ends the program.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  EngineWindow window(project);
  if (!window.openWindow("quorvel", {10, 10}, {1280, 720})) return 1;
  window.setQuitWhenClosed(true);

  QApplication::exec();

  platform::uninitializeCom();
  return 0;
}

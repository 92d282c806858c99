// The quorvel executable: opens the main window, runs the engine with the application module
// from the "data" folder beside the executable, and returns when the window is closed. A second
// start by the same user brings the running window forward instead and ends with 0; a start
// that cannot make sure it runs only once says so and ends with 1.

#include <iostream>

#include <QApplication>
#include <QMessageBox>

#include "quorvel_host/engine_window.h"
#include "quorvel_host/platform/platform.h"
#include "quorvel_host/single_instance.h"
#include "quorvel_host/utils.h"
#include "vantro/engine_project.h"

namespace {
// How long a second start waits for the first one's answer.
constexpr int kAnswerBoundMs = 5000;
}  // namespace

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

  // One copy per user's data: a second start brings the first one's window forward and ends
  // before the application module is loaded, so it touches none of the user's boxes, keys or
  // queues.
  SingleInstance instance(userDataFolder());
  if (instance.role() == SingleInstance::Role::Blocked) {
    // Neither the lock nor the socket's name can be held: running could make a second copy.
    std::cerr << "quorvel: " << instance.blockedReason().toStdString() << std::endl;
    QMessageBox::critical(nullptr, "Quorvel", instance.blockedReason());
    return 1;
  }
  if (instance.role() == SingleInstance::Role::Later) {
    const SingleInstance::Answer answer = instance.askToBringForward(kAnswerBoundMs);
    if (answer == SingleInstance::Answer::broughtForward) {
      std::cerr << "quorvel is already open: its window is brought to the front." << std::endl;
      return 0;
    }
    const bool closing = answer == SingleInstance::Answer::closing;
    const bool otherUser = answer == SingleInstance::Answer::otherUser;
    std::cerr << (closing     ? "quorvel is still closing its window."
                  : otherUser ? "quorvel is already open, but another user holds its socket's name."
                              : "quorvel is already open but does not answer.")
              << std::endl;
    // A desktop user never sees that line: whatever keeps this start from running is said in a
    // window.
    QMessageBox::information(nullptr, "Quorvel",
                             closing     ? kClosingText
                             : otherUser ? kOtherUserText
                                         : kNotAnsweringText);
    return 0;
  }
  EngineWindow window(project);
  // A copy whose window is gone is closing: a later start is told so, never sent away silently.
  instance.serve([&window] { return window.bringToFront(); });
  if (!window.openWindow("quorvel", {10, 10}, {1280, 720})) return 1;
  window.setQuitWhenClosed(true);

  QApplication::exec();
  // The window is gone; what remains of the ending may take a while, and a later start is told
  // at once that this copy is closing.
  instance.stopServing();

  platform::uninitializeCom();
  return 0;
}

// Test entry for the suites that need a Qt application. Listing the tests needs none.

#include <gtest/gtest.h>

#include <QApplication>

// Leak checking (sanitizer builds): leaks inside Qt's D-Bus module are the system library's, so
// they are suppressed for the test process and, through LSAN_OPTIONS, for the programs it
// starts. Full unwinding lets the suppression see the library frames.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6DBus.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Never a real display: the test registration sets this too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a session bus of the test's own (the keyring suite brings one), desktop-setting
  // reads go to a socket that does not exist and fail at once, in this process and in the
  // programs it starts, instead of depending on a bus or a bus autolaunch on the machine.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
  }
  if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS")) {
    qputenv("LSAN_OPTIONS",
            QByteArray("fast_unwind_on_malloc=0:suppressions=") + QV_LSAN_SUPPRESSIONS);
  }
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

// The module's start-up with its error guard: runs the start-up body, then puts the root view
// into the host's root widget. A failed start-up shows why in the window instead of leaving it
// empty, and prints the error.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "quorvel/app/state/start_up.h"

class QLabel;

namespace quorvel {

// Builds the root view for the started application state.
using RootBuilder = std::function<QWidget*(AppState& appState)>;

// Fills `root`; completes when the root view or the failure message is shown. Until then `root`
// shows what start-up is doing, and may be closed at any moment. A failure names in plain words
// what is wrong and offers to try again; its technical text goes to the log. The application
// state lives as long as `root`.
QCoro::Task<> appBootstrap(QWidget* root, PlatformChannels& channels, StartUpOptions options,
                           RootBuilder builder);

// The plain message of a failed start-up; with `retry`, a button that tries again.
class StartUpErrorView : public QWidget {
  Q_OBJECT

 public:
  StartUpErrorView(const QString& reason, QWidget* parent = nullptr,
                   std::function<void()> retry = {});
};

// What the window shows while start-up runs; `showStep` follows start-up's steps.
class StartUpProgressView : public QWidget {
  Q_OBJECT

 public:
  explicit StartUpProgressView(QWidget* parent = nullptr);
  void showStep(const std::string& step);

 private:
  QLabel* _text;
};

// What the user is told about a failed start-up: what is wrong and what to do, in plain words.
QString startUpFailureText(const std::exception_ptr& error);

// Calls `destroy` on this thread as soon as `busy` says no background work may still use what
// it destroys: now, or later from the event loop, checked without ever waiting for the work.
// Should the event loop end first, `destroy` is never called: what it would free is left to the
// process's end rather than freed under work that still uses it.
void destroyWhenIdle(std::function<bool()> busy, std::function<void()> destroy);

// Prints an error as the guard does: its text, " => " and what is known of where it came from.
void printStartUpError(const std::exception_ptr& error);

}  // namespace quorvel

// The usage-event logger start-up makes and the application state owns: screen views, user
// actions and the signed-in user's id go to the analytics sender when online, or wait in the box
// "app_events" until connectivity returns.
// Every operation runs on the logger's serial worker, in call order, so the UI thread never waits
// on the disk or the network and two replays never overlap. At the process's end nothing waits
// for the collector: events not yet sent stay in the queue for the next start.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QLocale>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "object_store/box.h"
#include "quorvel/logging/analytics_sender.h"
#include "quorvel/logging/app_events_logger_entity.h"
#include "quorvel/logging/connectivity.h"
#include "quorvel/shared/async/serial_worker.h"

namespace quorvel {

class AppEventsLogger {
 public:
  static constexpr const char* kEventsBox = "app_events";
  static constexpr const char* kScreenViewEvent = "windows_desktop_screen_views";
  // The queue is bounded as a desktop application's log is: past this many events the oldest go.
  static constexpr std::size_t kMaxQueuedEvents = 2000;

  struct Dependencies {
    std::shared_ptr<AnalyticsSender> sender;
    std::shared_ptr<Connectivity> connectivity;
    // The open box "app_events"; production only.
    std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> eventsBox;
    // The local time of an event; the wall clock when empty.
    std::function<QDateTime()> clock;
    // Where console lines go outside production; stderr when empty.
    std::function<void(const std::string&)> console;
    // The most events the queue keeps; the oldest go first.
    std::size_t maxQueuedEvents = kMaxQueuedEvents;
  };

  explicit AppEventsLogger(Dependencies dependencies);
  // Waits for the operations already handed over; they queue rather than send (no network).
  ~AppEventsLogger();
  AppEventsLogger(const AppEventsLogger&) = delete;
  AppEventsLogger& operator=(const AppEventsLogger&) = delete;

  QFuture<void> initialize(bool isProduction);
  QFuture<void> logScreenView(const std::string& screenName);
  QFuture<void> logEvent(const std::string& eventName);
  QFuture<void> setUserId(const std::string& userId);
  // Sends the queued events in key order, deleting each after it is handed over. A replay asked
  // for while one is waiting to run joins that one.
  QFuture<void> syncOfflineEvents();
  // For the process's end: from now on events are queued as if offline (kept for the next
  // start), a replay stops before its next event and leaves the rest queued, and the sender
  // abandons its posts. Returns at once; any thread.
  void shutdown();

  // "dd/MM/yy hh:mm AP" in the given locale, e.g. "05/03/25 02:07 PM".
  static std::string formatEventTime(const QDateTime& time, const QLocale& locale = QLocale());

 private:
  QFuture<void> onWorker(std::function<void()> work);
  void replay();
  bool isOnline() const;
  void queue(std::shared_ptr<AppEventsLoggerEntity> entity);
  void print(const std::string& line);
  std::string now() const;

  Dependencies deps_;
  std::mutex mutex_;
  bool production_ = false;
  bool console_ = false;
  std::atomic<bool> stopping_{false};
  QFuture<void> pendingReplay_;
  bool replayPending_ = false;
  // Last: its jobs use everything above, so it goes first.
  SerialWorker worker_{QStringLiteral("app_events_logger")};
};

}  // namespace quorvel

// The one usage-event logger: screen views, user actions and the signed-in user's id go to the
// analytics sender when online, or wait in the box "app_events" until connectivity returns.
// Every operation runs on the logger's own single worker, in call order, so the UI thread never
// waits on the disk or the network and two replays never overlap.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QLocale>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "object_store/box.h"
#include "quorvel/logging/analytics_sender.h"
#include "quorvel/logging/app_events_logger_entity.h"
#include "quorvel/logging/connectivity.h"

namespace quorvel {

class AppEventsLogger {
 public:
  static constexpr const char* kEventsBox = "app_events";
  static constexpr const char* kScreenViewEvent = "windows_desktop_screen_views";

  struct Dependencies {
    std::shared_ptr<AnalyticsSender> sender;
    std::shared_ptr<Connectivity> connectivity;
    // The open box "app_events"; production only.
    std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> eventsBox;
    // The local time of an event; the wall clock when empty.
    std::function<QDateTime()> clock;
    // Where console lines go outside production; stderr when empty.
    std::function<void(const std::string&)> console;
  };

  // The process-wide logger; start-up sets its dependencies once, before initialize.
  static AppEventsLogger& instance();
  static void setInstanceDependencies(Dependencies dependencies);

  explicit AppEventsLogger(Dependencies dependencies);
  // Waits for the operations already handed over.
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

  // "dd/MM/yy hh:mm AP" in the given locale, e.g. "05/03/25 02:07 PM".
  static std::string formatEventTime(const QDateTime& time, const QLocale& locale = QLocale());

 private:
  QFuture<void> onWorker(std::function<void()> work);
  void replay();
  void queue(std::shared_ptr<AppEventsLoggerEntity> entity);
  void print(const std::string& line);
  std::string now() const;

  void runWorker();

  Dependencies deps_;
  // One thread, strictly in call order (a thread pool may run a waited-for task early on the
  // waiting thread, out of order).
  std::thread worker_;
  std::mutex queueMutex_;
  std::condition_variable queueWake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::mutex mutex_;
  bool production_ = false;
  bool console_ = false;
  QFuture<void> pendingReplay_;
  bool replayPending_ = false;
};

}  // namespace quorvel

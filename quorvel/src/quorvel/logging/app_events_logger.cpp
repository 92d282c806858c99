#include "quorvel/logging/app_events_logger.h"

#include <QLoggingCategory>
#include <QPromise>
#include <cstdio>

#include "object_store/database.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcEvents, "quorvel.analytics.events")

constexpr const char* kPlatform = "windows";

std::string describe(const object_store::ValueMap& params) {
  std::string out = "{";
  for (const auto& [key, value] : params) {
    if (out.size() > 1) out += ", ";
    out += key + ": " + (value.is<std::string>() ? value.as<std::string>() : "...");
  }
  return out + "}";
}

}  // namespace

AppEventsLogger::AppEventsLogger(Dependencies dependencies) : deps_(std::move(dependencies)) {}

AppEventsLogger::~AppEventsLogger() {
  // What is still handed over goes to the queue; the sender, when this was its last owner,
  // stops itself.
  stopping_ = true;
  worker_.waitForDone();
}

void AppEventsLogger::shutdown() {
  stopping_ = true;
  if (deps_.sender) deps_.sender->stop();
}

std::string AppEventsLogger::formatEventTime(const QDateTime& time, const QLocale& locale) {
  return locale.toString(time, QStringLiteral("dd/MM/yy hh:mm AP")).toStdString();
}

std::string AppEventsLogger::now() const {
  return formatEventTime(deps_.clock ? deps_.clock() : QDateTime::currentDateTime());
}

void AppEventsLogger::print(const std::string& line) {
  if (!console_) return;
  if (deps_.console) {
    deps_.console(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

QFuture<void> AppEventsLogger::onWorker(std::function<void()> work) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  worker_.post([promise, work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      // A failed box write loses that one event; the caller is never blocked by it.
      qCWarning(lcEvents) << "usage event not recorded:" << e.what();
    }
    promise->finish();
  });
  return future;
}

QFuture<void> AppEventsLogger::initialize(bool isProduction) {
  {
    std::lock_guard lock(mutex_);
    production_ = isProduction;
    console_ = !isProduction;
  }
  if (!isProduction) return QtFuture::makeReadyFuture();
  if (deps_.connectivity) {
    deps_.connectivity->onChange([this] { syncOfflineEvents(); });
  }
  // Without the sealed box that start-up opened, offline events are not kept: never in the clear.
  return onWorker([this] {
    if (deps_.sender) deps_.sender->initialize();
  });
}

void AppEventsLogger::queue(std::shared_ptr<AppEventsLoggerEntity> entity) {
  // Outside production there is no box: the event is only printed.
  if (!production_ || !deps_.eventsBox) return;
  deps_.eventsBox->add(std::move(entity));
  deps_.eventsBox->keepLast(deps_.maxQueuedEvents);
}

QFuture<void> AppEventsLogger::logScreenView(const std::string& screenName) {
  const std::string t = now();
  return onWorker([this, screenName, t] {
    const bool online = isOnline();
    if (online) {
      if (production_ && deps_.sender) {
        deps_.sender->sendEvent(
            kScreenViewEvent,
            {{"screen_name", screenName}, {"logged_at", t}, {"platform", kPlatform}});
      }
      print("Entering Screen : " + screenName + " \n  platform: " + kPlatform);
      return;
    }
    auto entity = std::make_shared<AppEventsLoggerEntity>();
    entity->eventName = screenName;
    entity->parameters = object_store::ValueMap{{"logged_at", t}, {"platform", kPlatform}};
    entity->loggedAt = t;
    entity->screenName = screenName;
    queue(std::move(entity));
    print(" Screen View Stored offline : " + screenName + "  \n Time: " + t +
          " \n  platform: " + kPlatform);
  });
}

QFuture<void> AppEventsLogger::logEvent(const std::string& eventName) {
  const std::string t = now();
  return onWorker([this, eventName, t] {
    const bool online = isOnline();
    if (online) {
      if (production_ && deps_.sender) {
        deps_.sender->sendEvent(eventName, {{"logged_at", t}, {"platform", kPlatform}});
      }
      print("Event : " + eventName + " \n  platform: " + kPlatform);
      return;
    }
    auto entity = std::make_shared<AppEventsLoggerEntity>();
    entity->eventName = eventName;
    entity->parameters = object_store::ValueMap{{"logged_at", t}, {"platform", kPlatform}};
    entity->loggedAt = t;
    queue(std::move(entity));
    print("Event : " + eventName + " \n Parameter : null \n Time: " + t +
          " \n  platform: " + kPlatform);
  });
}

QFuture<void> AppEventsLogger::setUserId(const std::string& userId) {
  const std::string t = now();
  return onWorker([this, userId, t] {
    const bool online = isOnline();
    if (online) {
      print("user " + userId + " located and registered to analytics (if enabled)");
      return;
    }
    auto entity = std::make_shared<AppEventsLoggerEntity>();
    entity->eventName = "set_user_id";
    entity->parameters = object_store::ValueMap{{"user_id", userId}};
    entity->loggedAt = t;
    queue(std::move(entity));
    print("User Id store offline Event : " + userId + " \n  Time: " + t);
  });
}

QFuture<void> AppEventsLogger::syncOfflineEvents() {
  std::lock_guard lock(mutex_);
  if (replayPending_) return pendingReplay_;
  replayPending_ = true;
  pendingReplay_ = onWorker([this] {
    {
      std::lock_guard inner(mutex_);
      replayPending_ = false;
    }
    replay();
  });
  return pendingReplay_;
}

bool AppEventsLogger::isOnline() const {
  // Shutting down counts as offline: an event then waits in the queue for the next start.
  return !stopping_ && deps_.connectivity && deps_.connectivity->isOnline();
}

void AppEventsLogger::replay() {
  if (!isOnline() || !deps_.eventsBox) return;
  for (const auto& entity : deps_.eventsBox->values()) {
    if (stopping_) return;
    std::string name;
    object_store::ValueMap params;
    if (entity->screenName && !entity->screenName->empty()) {
      name = kScreenViewEvent;
      params = {{"screen_name", *entity->screenName},
                {"logged_at", entity->loggedAt},
                {"platform", kPlatform}};
    } else {
      name = entity->eventName;
      params = entity->parameters.value_or(object_store::ValueMap{});
      params["logged_at"] = entity->loggedAt;
    }
    if (production_ && deps_.sender) deps_.sender->sendEvent(name, params);
    print("Event : " + name + " \n Parameter : " + describe(params) +
          " \n Time: " + entity->loggedAt);
    entity->deleteFromBox();
  }
}

}  // namespace quorvel

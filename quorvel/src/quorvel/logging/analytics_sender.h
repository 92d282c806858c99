// Posts usage events to the analytics collector over its measurement protocol: one HTTPS post
// per event, trusting only the pinned roots, one at a time on the sender's serial worker (fire
// and forget, no retry). Names the protocol reserves are dropped, and so are parameters that look
// like credentials. Nothing waits for the collector at the end: stopping abandons the post in
// flight at once and drops the ones not yet made.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "object_store/value.h"
#include "quorvel/shared/async/serial_worker.h"

namespace quorvel {

class AnalyticsSender {
 public:
  virtual ~AnalyticsSender() = default;
  // Once; false leaves the sender off, and every later send is ignored.
  virtual bool initialize() = 0;
  // Returns at once.
  virtual void sendEvent(const std::string& name, const object_store::ValueMap& parameters) = 0;
  // For the process's end: the post in flight is abandoned, those not yet made are dropped and
  // later sends are ignored. Returns at once; any thread.
  virtual void stop() {}
};

struct AnalyticsSenderConfig {
  // Collector base, e.g. "https://host/analytics/"; "mp/collect" is appended.
  std::string collectorBaseUrl;
  std::string measurementId;
  std::string apiSecret;
  // The pinned roots as one PEM bundle; nothing else is trusted.
  std::string trustedRootsPem;
  // The small preferences file that keeps the installation id under "userId".
  std::filesystem::path preferencesFile;
  // Language tag of the system locale, sent as Accept-Language.
  std::string acceptLanguage = "en-US";

  // From the build's settings: the collector, its ids, the pinned roots with the configured
  // corporate root, and the system locale's language tag.
  static AnalyticsSenderConfig fromSettings(const std::filesystem::path& preferencesFile);
};

class MeasurementProtocolSender : public AnalyticsSender {
 public:
  explicit MeasurementProtocolSender(AnalyticsSenderConfig config);
  // Stops first, so it never waits for the collector.
  ~MeasurementProtocolSender() override;

  // Reads or creates the installation id, starts the session and sends "app_launch".
  bool initialize() override;
  void sendEvent(const std::string& name, const object_store::ValueMap& parameters) override;
  void stop() override;

  static bool isReservedName(const std::string& name);
  std::string installationId() const;
  // Calls `idle` once every post handed over so far has ended: at once when none is pending,
  // else on the worker's thread. Tests wait for it; nothing in the application waits.
  void whenIdle(std::function<void()> idle);
  std::uint64_t completedPosts() const { return completed_; }
  std::uint64_t failedPosts() const { return failed_; }

 private:
  bool post(const std::string& body);

  const AnalyticsSenderConfig config_;
  std::string collectUrl_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> idleListeners_;
  // Posts handed to the worker and not yet ended.
  std::size_t pending_ = 0;
  bool stopping_ = false;
  // The transfer of the post in flight (a curl multi handle), woken by stop().
  void* inFlight_ = nullptr;
  bool enabled_ = false;
  std::string installationId_;
  std::string sessionId_;
  std::chrono::steady_clock::time_point sessionStart_;
  std::atomic<std::uint64_t> completed_{0};
  std::atomic<std::uint64_t> failed_{0};
  // Last: its jobs use everything above, so it goes first.
  SerialWorker worker_{QStringLiteral("analytics_sender")};
};

}  // namespace quorvel

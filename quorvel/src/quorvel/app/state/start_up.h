// The application module's start-up body: every step awaited before the next, any failure
// ending start-up at that step. The widget entry wraps it with the error guard and the root
// view.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "object_store/database.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/logging/app_events_logger.h"
#include "quorvel/shared/flavor/flavor.h"
#include "quorvel/shared/platform/platform_channels.h"

namespace quorvel {

inline constexpr const char* kWindowSizeChannel = "quorvel/window_size";

struct StartUpOptions {
  // The flavour table; the build's own when unset.
  const FlavorConfig* flavors = nullptr;
  // Overrides every service base URL ("https://127.0.0.1:PORT/"); empty: the settings' ones.
  // Read from QV_SERVICE_BASE_URL by the module entry, so a second emulator can be used.
  std::string serviceBaseUrl;
  // Where the belt data package finds its assets; empty: leave as set.
  std::string beltAssetRoot;
  // The object store's folder; empty: the user's documents folder.
  std::filesystem::path documentsFolder;
  // The analytics sender's preferences file (the installation id); empty: one in the
  // application's data folder.
  std::filesystem::path preferencesFile;
  // Called with the name of each step as it begins (tests record the order).
  std::function<void(const std::string& step)> onStep;
};

// The usage-event queue's box, sealed with the key and holding at most the newest `keep`
// events. A queue left in the clear by an earlier version is sealed in
// place first; one that cannot be read (its key lost, the file damaged) is set aside, kept beside
// (only the latest one set aside is kept), and a new one is made. None when the disk fails (full,
// read-only, held by another program): the application then runs without the queue, and its file
// stays as it is for a later start. Blocks on the disk: not for the UI thread.
std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> openSealedEventsBox(
    object_store::Database& database, const std::vector<std::uint8_t>& key,
    std::size_t keep = AppEventsLogger::kMaxQueuedEvents);

// Runs start-up and returns the initialised application state. Throws on the first failing
// step; the secure store's and the SDK's errors name no secret.
QCoro::Task<std::unique_ptr<AppState>> runStartUp(PlatformChannels& channels,
                                                  StartUpOptions options);

}  // namespace quorvel

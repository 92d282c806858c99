#include "quorvel/app/state/start_up.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <stdexcept>

#include <qcoro/qcorofuture.h>

#include "object_store/box_cipher.h"
#include "quorvel/app/models/credential_reconciliation.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/logging/analytics_sender.h"
#include "quorvel/logging/app_events_logger.h"
#include "quorvel/logging/connectivity.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/settings/app_settings.h"
#include "vyrd/configuration/configuration.h"
#include "zelq/zelq.h"

namespace quorvel {

namespace {

std::map<std::string, std::string> identityBaseUrls(const std::string& serviceBaseUrl) {
  std::map<std::string, std::string> urls;
  for (const auto& [environment, url] :
       AppSettings::all().at("services").at("identityBaseUrls").items()) {
    urls[environment] =
        serviceBaseUrl.empty() ? url.get<std::string>() : serviceBaseUrl + "identity/";
  }
  return urls;
}

std::map<std::string, std::string> driveHistoryBaseUrls(const std::string& serviceBaseUrl) {
  std::map<std::string, std::string> urls;
  for (const auto& [environment, url] :
       AppSettings::all().at("services").at("driveHistoryBaseUrls").items()) {
    std::string base =
        serviceBaseUrl.empty() ? url.get<std::string>() : serviceBaseUrl + "drive-history/";
    // The SDK's base URL has no trailing slash.
    while (!base.empty() && base.back() == '/') base.pop_back();
    urls[environment] = base;
  }
  return urls;
}

std::filesystem::path standardFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location);
  if (folder.isEmpty()) throw std::runtime_error("no folder for the application's data");
  return std::filesystem::path(folder.toStdString());
}

std::string corporateRootPem() {
  const std::string path = AppSettings::text("/tls/corporateRootPemFile");
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("the corporate root certificate cannot be read: " + path);
  }
  return file.readAll().toStdString();
}

Q_LOGGING_CATEGORY(lcStartUp, "quorvel.start_up")

constexpr const char* kEventsKeyEntry = "app_events_key";

std::vector<std::uint8_t> keyBytes(const std::string& text) {
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromStdString(text),
      QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != 32) return {};
  return std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end());
}

// The events box's key text (URL-safe Base64 of 32 random bytes), made and stored on first use;
// the secure store's failure when it cannot be used.
QCoro::Task<Result<std::string>> eventsBoxKeyText(SecureStorageProvider& store) {
  const Result<std::optional<std::string>> stored = co_await store.getAsync(kEventsKeyEntry);
  if (!stored) co_return stored.failure();
  if (stored.value() && keyBytes(*stored.value()).size() == 32) co_return *stored.value();
  const auto key = object_store::generateSecureKey();
  const std::string text =
      QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()))
          .toBase64(QByteArray::Base64UrlEncoding)
          .toStdString();
  const Result<void> written = co_await store.addAsync(kEventsKeyEntry, text);
  if (!written) co_return written.failure();
  co_return text;
}

}  // namespace

namespace {

// The queues set aside before (their key lost, their file damaged): they can never be sent. Only
// the latest is kept, so starts without the key do not pile them up.
void forgetSetAsideQueues(const std::filesystem::path& queueFile) {
  const std::string prefix = queueFile.filename().string() + "-unreadable-";
  std::error_code ec;
  std::vector<std::filesystem::path> old;
  for (std::filesystem::directory_iterator it(queueFile.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) old.push_back(it->path());
  }
  for (const auto& file : old) std::filesystem::remove(file, ec);
}

}  // namespace

std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> openSealedEventsBox(
    object_store::Database& database, const std::vector<std::uint8_t>& key, std::size_t keep) {
  const std::string name = AppEventsLogger::kEventsBox;
  // Usage events never stop start-up: whatever goes wrong here leaves the application without
  // the queue.
  try {
    std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> box;
    try {
      database.encryptBox(name, key);
      box = database.openBox<AppEventsLoggerEntity>(name, key);
    } catch (const object_store::StoreError& e) {
      // A disk that fails (full, read-only, held) leaves the queue where it is for a later start.
      if (e.kind() != object_store::StoreError::Kind::undecryptable &&
          e.kind() != object_store::StoreError::Kind::damaged) {
        throw;
      }
      qCWarning(lcStartUp) << "the usage-event queue cannot be read and starts anew:" << e.what();
    }
    if (!box) {
      forgetSetAsideQueues(database.boxPath(name));
      database.setAsideBox(name);
      box = database.openBox<AppEventsLoggerEntity>(name, key);
    }
    box->keepLast(keep);
    return box;
  } catch (const std::exception& e) {
    qCWarning(lcStartUp) << "offline usage events are not kept: the queue cannot be opened:"
                         << e.what();
  }
  return nullptr;
}

QCoro::Task<std::unique_ptr<AppState>> runStartUp(PlatformChannels& channels,
                                                  StartUpOptions options) {
  auto step = [&options](const char* name) {
    if (options.onStep) options.onStep(name);
  };
  const FlavorConfig& flavors = options.flavors ? *options.flavors : Flavor::flavorConfig();
  // The window may close while a step is awaited, and its channels go with it: the start-up
  // then ends at that await instead of touching them.
  QPointer<PlatformChannels> channelsAlive(&channels);
  auto checkAlive = [&channelsAlive] {
    if (!channelsAlive) throw ContextDestroyed();
  };

  step("flavour");
  const bool isProduction = flavors.isProduction();

  step("objectStore");
  const std::filesystem::path documents = options.documentsFolder.empty()
                                              ? standardFolder(QStandardPaths::DocumentsLocation)
                                              : options.documentsFolder;
  object_store::Database& database = Database::init(documents);

  step("eventsBox");
  // The queue holds the user id and the screens visited: it is sealed with a key of its own,
  // kept in the secure store. Without that store it is not kept at all.
  auto eventsStore = std::make_shared<SecureStorageProvider>(channels);
  const Result<std::string> eventsKey = co_await eventsBoxKeyText(*eventsStore);
  checkAlive();
  std::shared_ptr<object_store::Box<AppEventsLoggerEntity>> eventsBox;
  // A locked keyring whose unlock prompt was refused here refuses the credentials below as well;
  // its failure is kept for them, so that the user is asked once, not once per entry.
  std::optional<std::string> keyringRefusal;
  if (eventsKey) {
    // Off the UI thread: a long queue, or a plain one to seal, takes its time.
    auto openQueue = [&database, key = keyBytes(eventsKey.value())] {
      return openSealedEventsBox(database, key);
    };
    eventsBox = co_await offThread(&channels, openQueue);
    checkAlive();
  } else {
    qCWarning(lcStartUp) << "offline usage events are not kept: the secure store failed";
    keyringRefusal = eventsKey.failure().message;
  }

  step("logger");
  AppEventsLogger::Dependencies loggerParts;
  loggerParts.eventsBox = eventsBox;
  loggerParts.connectivity = std::make_shared<InterfaceConnectivity>();
  if (isProduction) {
    const std::filesystem::path preferences =
        options.preferencesFile.empty()
            ? standardFolder(QStandardPaths::AppLocalDataLocation) / "analytics_preferences.json"
            : options.preferencesFile;
    AnalyticsSenderConfig config = AnalyticsSenderConfig::fromSettings(preferences);
    if (!options.serviceBaseUrl.empty()) {
      config.collectorBaseUrl = options.serviceBaseUrl + "analytics/";
    }
    loggerParts.sender = std::make_shared<MeasurementProtocolSender>(std::move(config));
  }
  auto logger = std::make_shared<AppEventsLogger>(std::move(loggerParts));
  co_await logger->initialize(isProduction);
  checkAlive();

  step("minWindowSize");
  const nlohmann::json size = {{"width", 360.0}, {"height", 500.0}};
  const ChannelReply sized =
      co_await callChannel(channels, kWindowSizeChannel, "setMinWindowSize", size);
  checkAlive();
  // A screen smaller than the minimum (a small display at a large scale) still gets a usable
  // window; refusing to start there would leave the user nothing.
  if (!sized.isSuccess()) {
    qCWarning(lcStartUp) << "the window's minimum size was not set:" << sized.describe().c_str();
  }

  step("environment");
  const FlavorMap env = flavors.active();

  step("secureStore");
  auto store = std::make_shared<SecureStorageProvider>(channels);

  // The store's blocking door serves worker threads only.
  step("credentials");
  if (keyringRefusal) throw SecureStoreError(*keyringRefusal);
  auto reconcile = [store, env] {
    SecureStorageProvider* raw = store.get();
    auto wipe = [raw] { raw->deleteAll(); };
    return reconcileCredentials(*store, wipe, env);
  };
  const CredentialReconciliation reconciled = co_await offThread(&channels, reconcile);
  checkAlive();
  if (reconciled == CredentialReconciliation::flavourChanged && eventsKey) {
    // The wipe took the queue's key with it; the open queue is still sealed with it.
    const Result<void> kept = co_await store->addAsync(kEventsKeyEntry, eventsKey.value());
    checkAlive();
    if (!kept) qCWarning(lcStartUp) << "the usage-event key could not be kept";
  }

  step("identitySdk");
  auto configuration =
      vyrd::Configuration::load(env.at("cmsEnv"), env.at("appClientId"),
                                identityBaseUrls(options.serviceBaseUrl), corporateRootPem());
  auto vyrd = std::make_unique<vyrd::VYRD>(store, std::move(configuration));

  step("beltData");
  auto beltData = BeltDataFacade::create(options.beltAssetRoot);

  step("driveHistorySdk");
  auto zelqConfiguration =
      zelq::Configuration::load(env.at("zelqEnv"), env.at("appClientId"),
                                driveHistoryBaseUrls(options.serviceBaseUrl), corporateRootPem());
  auto zelq = std::make_unique<zelq::ZELQ>(store, std::move(zelqConfiguration));

  step("appState");
  auto appState = std::make_unique<AppState>(std::move(vyrd), std::move(zelq), std::move(beltData),
                                             std::move(logger));
  appState->init();
  // The history records share the store opened above, in the user's Documents folder.
  appState->initDriveHistory([&database]() -> object_store::Database& { return database; });
  appState->initBeltResultRepo(appState->zelq());
  co_return appState;
}

}  // namespace quorvel

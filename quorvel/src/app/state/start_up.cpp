/*
 * Builds the application state in a fixed series of steps, announcing the named ones through an
 * optional callback. The window's minimum size is set first; then the secure store is created, and
 * its credentials are reconciled with the active flavour on a worker thread. Only after that are
 * the two SDK objects built over the same store, both with the corporate root certificate. Their
 * addresses come from the settings unless the options name one service base URL. An exception in a
 * step leaves the coroutine, so the caller never receives a half-built state.
 */
#include "app/state/start_up.h"

#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <stdexcept>

#include "app/models/credential_reconciliation.h"
#include "configuration/configuration.h"
#include "drive_history/repos/database.h"
#include "shared/async/off_thread.h"
#include "shared/secure_storage/secure_storage_provider.h"
#include "shared/settings/app_settings.h"
#include "zelq/zelq.h"

namespace quorvel {

namespace {

// A non-empty serviceBaseUrl replaces each configured address, and the settings then supply only
// the environment names. It is joined as it stands, so it has to end in a slash: "base/" gives
// "base/identity/".
std::map<std::string, std::string> identityBaseUrls(const std::string& serviceBaseUrl) {
  std::map<std::string, std::string> urls;
  for (const auto& [environment, url] :
       AppSettings::all().at("services").at("identityBaseUrls").items()) {
    urls[environment] =
        serviceBaseUrl.empty() ? url.get<std::string>() : serviceBaseUrl + "identity/";
  }
  return urls;
}

// Works like identityBaseUrls but strips the slashes at the end: "base/" first gives
// "base/drive-history/" and is stored as "base/drive-history".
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

// The setting holds a path, not the certificate. A file that cannot be opened ends the start-up
// with an exception that names the path.
std::string corporateRootPem() {
  const std::string path = AppSettings::text("/tls/corporateRootPemFile");
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("the corporate root certificate cannot be read: " + path);
  }
  return file.readAll().toStdString();
}

}  // namespace

QCoro::Task<std::unique_ptr<AppState>> runStartUp(PlatformChannels& channels,
                                                  StartUpOptions options) {
  // Capturing by reference holds across the waits below because options is a by-value parameter
  // and lives in the coroutine frame.
  auto step = [&options](const char* name) {
    if (options.onStep) options.onStep(name);
  };
  const FlavorConfig& flavors = options.flavors ? *options.flavors : Flavor::flavorConfig();

  step("flavour");
  const bool isProduction = flavors.isProduction();
  (void)isProduction;  // the usage-event logger takes it when it lands

  // slot: the embedded object store, its "app_events" box and the usage-event logger join
  // here, in this order, when they land.

  step("minWindowSize");
  const nlohmann::json size = {{"width", 360.0}, {"height", 500.0}};
  const ChannelReply sized =
      co_await callChannel(channels, kWindowSizeChannel, "setMinWindowSize", size);
  if (!sized.isSuccess()) {
    throw std::runtime_error("the window's minimum size could not be set: " + sized.describe());
  }

  step("environment");
  const FlavorMap env = flavors.active();

  step("secureStore");
  auto store = std::make_shared<SecureStorageProvider>(channels);

  // The store's blocking door serves worker threads only.
  step("credentials");
  QObject context;
  // The lambda owns a share of the store and a copy of the flavour map. The raw pointer inside
  // wipe is valid because that share outlives the reconcileCredentials call.
  auto reconcile = [store, env] {
    SecureStorageProvider* raw = store.get();
    auto wipe = [raw] { raw->deleteAll(); };
    return reconcileCredentials(*store, wipe, env);
  };
  // This has to finish before the SDK objects get the store; otherwise they could read credentials
  // that the reconciliation is about to wipe.
  co_await offThread(&context, reconcile);

  step("identitySdk");
  auto configuration =
      vyrd::Configuration::load(env.at("cmsEnv"), env.at("appClientId"),
                                identityBaseUrls(options.serviceBaseUrl), corporateRootPem());
  auto vyrd = std::make_unique<vyrd::VYRD>(store, std::move(configuration));

  step("beltData");
  auto beltData = BeltDataFacade::create(options.beltAssetRoot);

  // The drive-history SDK over the same store; its object store opens at the first use.
  auto zelq = std::make_unique<zelq::ZELQ>(
      store,
      zelq::Configuration::load(env.at("zelqEnv"), env.at("appClientId"),
                                driveHistoryBaseUrls(options.serviceBaseUrl), corporateRootPem()));

  step("appState");
  auto appState = std::make_unique<AppState>(std::move(vyrd), std::move(beltData));
  appState->init();
  // The database is handed over as a function, so the documents folder is looked up and the
  // database initialised only when that function is called.
  appState->initDriveHistory(std::move(zelq), []() -> object_store::Database& {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return Database::init(documents.toStdString());
  });
  co_return appState;
}

}  // namespace quorvel

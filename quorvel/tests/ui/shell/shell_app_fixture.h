// The running shell over a signed-in session, with the user's project store in a temporary
// folder and the main window opened at a location; closed in order at the end (the window,
// then the account checks and the pool's work, before the state).
#pragma once

#include <QTemporaryDir>

#include "quorvel/app/widgets/app_view.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/routing/widgets/router_view.h"
#include "ui/shell/shell_fixture.h"

namespace quorvel::testing {

struct ShellAppFixture : ShellFixture {
  QTemporaryDir folder;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<AppState> state;
  std::unique_ptr<AppView> view;

  // `withResults`: the belt results' repository too, for saving projects.
  void openApp(const QString& location, bool withResults) {
    ASSERT_TRUE(folder.isValid());
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    storage.entries["qvel_collection:isFirstTimeUser"] = "true";
    state = makeAppState(true);
    state->initDriveHistory([this]() -> object_store::Database& { return *database; });
    if (withResults) state->initBeltResultRepo(state->zelq());
    view = std::make_unique<AppView>(*state, channels, location);
    view->resize(1512, 982);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return !state->loadingNotifier().isLoading(); }));
  }

  void TearDown() override {
    view.reset();
    drainEvents();
    if (state) settleAccountChecks(*state);
    drainEvents();
  }
};

}  // namespace quorvel::testing

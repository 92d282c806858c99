// The results page saving against the service emulator: an account signed in, the drive-history
// SDK and the save repository over it, this computer's projects store in a folder of the test's
// own, and the design holders over the sample catalogues.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "core/store_test_support.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/widgets/belt_results_screen.h"
#include "quorvel/belt_results/widgets/drive_solution_summary_header.h"
#include "quorvel/belt_results/widgets/save_result_dialog.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "support/belt_session.h"
#include "support/emulator_fixture.h"
#include "support/saved_history_fake.h"
#include "support/ui_harness.h"

namespace quorvel::testing {

class ResultsSavingTest : public vyrd::testing::EmulatorTest {
 protected:
  // Registers and signs in `email`, and makes this computer's projects store, opened with the
  // name and key given.
  void signInWithStore(const std::string& email, const std::string& storeName,
                       const std::string& storeKey) {
    registerUser(email);
    signIn(email);
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();  // the SDK's base has no trailing slash
    zelq = std::make_unique<zelq::ZELQ>(
        store,
        zelq::Configuration{vyrd::testing::kAppClientId, base,
                            vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath())});
    repo = std::make_unique<BeltResultRepo>(*zelq, *vyrd);
    database = std::make_unique<object_store::Database>(storeFolder.path().toStdString());
    Database::registerAdapters(*database);
    historyRepo = std::make_unique<DriveHistoryRepo>("", "", *database, secureStore);
    historyRepo->initializeRepo(storeName, storeKey);
  }
  void TearDown() override { screen.reset(); }

  // The example new drive: a timing and a classical V-belt section, 875 rpm driven, 800 mm
  // apart, 7.5 kW.
  void designExample() {
    designCubit.setDriveDesign(
        DriveDesignType::newDriveDesign,
        {testing::section("stNaTalvyn8M"), testing::section("stNaClassicalA")}, true, "Millimetre",
        "Kilowatts");
    designCubit.updateDriveRPM(875);
    designCubit.updateCenterDistance(800);
    designCubit.updateEngineLoad(7.5);
  }

  // What the results page's save dialogs work with.
  SaveDialogScope scope() {
    SaveDialogScope s;
    s.beltResultRepo = repo.get();
    s.driveHistoryRepo = historyRepo.get();
    s.history = &history;
    s.currentDesign = [this] { return savedProjectOf(designCubit.state(), serviceFactor.state()); };
    s.toasts = &toasts;
    return s;
  }

  // Saves under `name` from a new dialog of the header; gives the error shown, or the success
  // panel's title, and closes the dialog. `grabAs` names a picture of how the attempt ended.
  QString saveAs(const QString& name, const QString& grabAs = {}) {
    testing::click(findByName<QWidget>(screen.get(), "save_project_button"));
    auto* header =
        findByName<DriveSolutionSummaryHeader>(screen.get(), "drive_solution_summary_header");
    QPointer<SaveResultDialog> dialog =
        qobject_cast<SaveResultDialog*>(header->lastDialog().data());
    if (!dialog) return QStringLiteral("no dialog");
    QLineEdit* field =
        findByName<FloatingLabelTextFormField>(dialog, "drive_name_field")->lineEdit();
    field->selectAll();
    testing::typeInto(field, name);
    return pressSave(dialog, grabAs);
  }
  // Presses Save & Proceed: the error shown, the success panel's title, or "closed" when the
  // dialog closed itself.
  static QString pressSave(QPointer<SaveResultDialog> dialog, const QString& grabAs = {}) {
    testing::click(findByName<QWidget>(dialog.data(), "save_and_proceed_button"));
    using Kind = SaveProjectState::Kind;
    const auto ended = [&] {
      return !dialog || dialog->cubit().state().kind == Kind::failed ||
             dialog->cubit().state().kind == Kind::saved;
    };
    if (!waitUntil(ended, 60000)) return QStringLiteral("no end");
    if (!dialog || !dialog->isVisible()) return QStringLiteral("closed");
    if (!grabAs.isEmpty()) grabToPng(dialog.data(), grabFolder() + grabAs);
    if (dialog->cubit().state().kind == Kind::failed) {
      const QString error = findByName<QLabel>(dialog.data(), "save_project_error")->text();
      testing::click(findByName<QWidget>(dialog.data(), "save_cancel_button"));
      return error;
    }
    const QString title = findByName<QLabel>(dialog.data(), "save_success_title")->text();
    testing::click(findByName<QWidget>(dialog.data(), "save_success_ok_button"));
    return title;
  }

  QTemporaryDir storeFolder;
  std::unique_ptr<zelq::ZELQ> zelq;
  std::unique_ptr<BeltResultRepo> repo;
  quorvel_test::FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<DriveHistoryRepo> historyRepo;
  FakeSavedHistory history;

  std::shared_ptr<BeltLibrary> data = sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  DriveDesignCubit designCubit{provider};
  ServiceFactorCubit serviceFactor{provider};
  ToastManager toasts;
  std::unique_ptr<BeltResultsScreen> screen;
};

}  // namespace quorvel::testing

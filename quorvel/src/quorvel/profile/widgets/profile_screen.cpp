#include "quorvel/profile/widgets/profile_screen.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/profile/widgets/change_password_dialog.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/profile/widgets/profile_photo.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shared/secure_storage/secure_store_keys.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/success_dialog.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/connectivity.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {

namespace {

constexpr int kPhoneDigits = 15;

FloatingLabelTextFormField* profileField(const QString& label, const QString& key,
                                         FloatingLabelTextFormField::KeyboardType type,
                                         QWidget* parent, bool enabled = true,
                                         std::optional<int> maxLength = {}) {
  FloatingLabelTextFormField::Options options;
  options.labelText = label;
  options.keyboardType = type;
  // A stored international number keeps its "+"; the limit counts the digits after it.
  options.allowLeadingPlus = type == FloatingLabelTextFormField::KeyboardType::phone;
  options.enabled = enabled;
  options.maxLength = maxLength;
  auto* f = new FloatingLabelTextFormField(options, parent);
  f->setObjectName(key);
  f->setValidator([](const QString&) { return std::optional<QString>(); });
  return f;
}

QLabel* screenHeading(const QString& text, QWidget* parent) {
  auto* label = accountText(text, 17, Qt::black, parent, true);
  return label;
}

}  // namespace

ProfileScreen::ProfileScreen(const ShellContext& shell, ProfileBloc& bloc,
                             UserRepoProvider& userRepo, QWidget* parent)
    : QWidget(parent), _shell(shell), _bloc(bloc), _userRepo(userRepo) {
  (void)toastsOf(shell);  // the offline notices; a composing error shows here, not on a click
  setObjectName("profile_screen");
  if (_shell.channels) _storage = std::make_unique<SecureStorageProvider>(*_shell.channels);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  velmora::applyTheme(this, std::make_shared<velmora::ThemeData>(velmora::velmoraUIThemeLight()));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 16, 24, 16);
  auto* topBar = new QHBoxLayout();
  auto* back = new QToolButton(this);
  back->setObjectName("back_button");
  // Drawn, not a font's arrow: the same on every system.
  back->setIcon(lineIcon(LineIcon::arrowBack, Qt::black, 24));
  back->setIconSize(QSize(24, 24));
  back->setToolTip("Back");
  back->setAutoRaise(true);
  back->setStyleSheet("QToolButton { border: none; }");
  AppRouter* router = shell.router;
  connect(back, &QToolButton::clicked, this, [router] {
    if (router) goToRoute(*router, Routes::dashboard);
  });
  topBar->addWidget(back);
  auto* title = accountText("Profile", 22, Qt::black, this, true);
  title->setObjectName("profile_title");
  topBar->addWidget(title);
  topBar->addStretch(1);
  outer->addLayout(topBar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget();
  body->setStyleSheet("background: white;");
  auto* columns = new QHBoxLayout(body);
  columns->setSpacing(40);
  auto* left = new QVBoxLayout();
  _photo = new ProfilePhoto(150, body);
  _photo->setObjectName("profile_photo");
  left->addWidget(_photo);
  left->addStretch(1);
  columns->addLayout(left);
  columns->addWidget(buildFields(body), 3);
  columns->addWidget(buildPreferences(body), 2);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  _saveButton = new CustomElevatedButton("Save Changes", this);
  _saveButton->setObjectName("save_changes_button");
  _saveButton->setOnPressed([this] { save(); });
  bottom->addWidget(_saveButton);
  outer->addLayout(bottom);

  _password->setText("********");
  _shell.logScreenView("profile_screen");
  consumeState(
      _bloc, this, [this](const ProfileState& state) { onState(state); },
      [this](const ProfileState& state) { build(state); });

  QTimer::singleShot(0, this, [this] {
    whenOnline([this](bool online) {
      if (online) {
        _bloc.add(LoadProfileEvent{});
      } else {
        loadDataFromStorage();
      }
    });
  });
}

ProfileScreen::~ProfileScreen() = default;

QWidget* ProfileScreen::buildFields(QWidget* parent) {
  using Type = FloatingLabelTextFormField::KeyboardType;
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(screenHeading("Personal Information", box));
  auto* names = new QHBoxLayout();
  _firstName = profileField("First Name", "first_name_field", Type::name, box);
  _lastName = profileField("Last Name", "last_name_field", Type::name, box);
  _firstName->setValidator([](const QString& t) -> std::optional<QString> {
    if (t.trimmed().isEmpty()) return QString("Please enter First Name");
    return std::nullopt;
  });
  _lastName->setValidator([](const QString& t) -> std::optional<QString> {
    if (t.trimmed().isEmpty()) return QString("Please enter Last Name");
    return std::nullopt;
  });
  names->addWidget(_firstName);
  names->addWidget(_lastName);
  column->addLayout(names);
  auto* work = new QHBoxLayout();
  _company = profileField("Company Name", "company_field", Type::text, box);
  _designation = profileField("Designation", "designation_field", Type::text, box);
  work->addWidget(_company);
  work->addWidget(_designation);
  column->addLayout(work);
  column->addWidget(screenHeading("Contact Information", box));
  auto* contact = new QHBoxLayout();
  _email = profileField("Email Address", "email_field", Type::emailAddress, box, false);
  _phone = profileField("Phone Number", "phone_field", Type::phone, box, true, kPhoneDigits);
  contact->addWidget(_email);
  contact->addWidget(_phone);
  column->addLayout(contact);
  column->addWidget(screenHeading("Change Password", box));
  _password = profileField("Password", "password_field", Type::text, box, false);
  column->addWidget(_password);
  // The application's colour of underlined links, as on the other pages.
  const QColor linkColor = ControlTheme::of(box).color(&velmora::QvelColors::linkText,
                                                       velmora::QvelColors::standard()->linkText);
  auto* change = new LinkButton(
      "Change Password", linkColor, [this] { openChangePassword(); }, box);
  change->setObjectName("change_password_link");
  column->addWidget(change, 0, Qt::AlignLeft);
  column->addStretch(1);

  const std::pair<FloatingLabelTextFormField*, QString> keyed[] = {{_firstName, "firstName"},
                                                                   {_lastName, "lastname"},
                                                                   {_company, "company"},
                                                                   {_designation, "designation"},
                                                                   {_phone, "phone"}};
  for (const auto& [f, key] : keyed) {
    FloatingLabelTextFormField* target = f;
    const QString mapKey = key;
    target->setOnChanged([this, target, mapKey](const QString& text) {
      if (mapKey == "firstName" || mapKey == "lastname") target->validate();
      sendCheck(mapKey, text);
    });
  }
  return box;
}

QWidget* ProfileScreen::buildPreferences(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(screenHeading("Preference Settings", box));
  const ProfileState& s = _bloc.state();
  auto* row = new QHBoxLayout();
  _dimension = new CustomDropDown({"Dimensions", kDimensionUnits, s.dimensionUom}, box);
  _dimension->setObjectName("dimension_drop_down");
  _power = new CustomDropDown({"Power", kPowerUnits, s.powerUom}, box);
  _power->setObjectName("power_drop_down");
  row->addWidget(_dimension);
  row->addWidget(_power);
  column->addLayout(row);
  auto* forceRow = new QHBoxLayout();
  _force = new CustomDropDown({"Force", kForceUnits, s.forceUom}, box);
  _force->setObjectName("force_drop_down");
  forceRow->addWidget(_force);
  forceRow->addStretch(1);
  column->addLayout(forceRow);
  column->addStretch(1);
  _dimension->setOnChanged([this](const QString& v) { sendUnitCheck("dimension", v); });
  _power->setOnChanged([this](const QString& v) { sendUnitCheck("power", v); });
  _force->setOnChanged([this](const QString& v) { sendUnitCheck("force", v); });
  return box;
}

void ProfileScreen::sendCheck(const QString& key, const QString& text) {
  ProfileMap map = _bloc.state().updatedProfileMap.value_or(ProfileMap{});
  map.insert(key, text.trimmed());
  _bloc.add(CheckFormEvent{map, false, {}, std::nullopt});
}

void ProfileScreen::sendUnitCheck(const QString& key, const QString& value) {
  ProfileMap map = _bloc.state().updatedProfileMap.value_or(ProfileMap{});
  map.insert(key, value.trimmed());
  _bloc.add(CheckFormEvent{map, true, key, value});
}

void ProfileScreen::whenOnline(std::function<void(bool online)> then) {
  if (!_shell.channels) {
    then(true);
    return;
  }
  isOnline(*_shell.channels, this, std::move(then));
}

void ProfileScreen::loadDataFromStorage() {
  if (!_storage) return;
  QPointer<ProfileScreen> self(this);
  auto read = [](SecureStorageProvider* storage, QPointer<ProfileScreen> self) -> QCoro::Task<> {
    auto stored = co_await storage->getAsync(secure_store_keys::profileMapKey);
    if (!self) co_return;
    QString text = "{}";
    if (stored.ok() && stored.value()) text = QString::fromStdString(*stored.value());
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    ProfileMap map;
    for (auto it = json.begin(); it != json.end(); ++it) {
      if (it.value().isString()) map.insert(it.key(), it.value().toString());
    }
    self->fillFields(map);
    self->showStoredUnits(map);
  };
  read(_storage.get(), self);
}

void ProfileScreen::showStoredUnits(const ProfileMap& map) {
  // Offline the stored profile is the only one known: the drop-downs show its units, not the
  // state's defaults, which would tell the user other units than the designs use.
  if (const QString v = map.value("dimension"); kDimensionUnits.contains(v)) {
    _bloc.add(DimensionUomChangedEvent{v});
  }
  if (const QString v = map.value("power"); kPowerUnits.contains(v)) {
    _bloc.add(PowerUomChangedEvent{v});
  }
  if (const QString v = map.value("force"); kForceUnits.contains(v)) {
    _bloc.add(ForceUomChangedEvent{v});
  }
}

void ProfileScreen::fillFields(const ProfileMap& map) {
  _email->setText(map.value("email"));
  // A stored number is shown whole, even one longer than what may be typed.
  const QString phone = map.value("phone");
  QLineEdit* phoneEdit = _phone->lineEdit();
  phoneEdit->setMaxLength(
      std::max(kPhoneDigits + (phone.startsWith('+') ? 1 : 0), static_cast<int>(phone.size())));
  _phone->setText(phone);
  _firstName->setText(map.value("firstName"));
  _lastName->setText(map.value("lastname"));
  _company->setText(map.value("company"));
  _designation->setText(map.value("designation"));
}

void ProfileScreen::build(const ProfileState& state) {
  _dimension->comboBox()->setCurrentText(state.dimensionUom);
  _power->comboBox()->setCurrentText(state.powerUom);
  _force->comboBox()->setCurrentText(state.forceUom);
  _saveButton->setIsEnabled(state.isProfileChanged == true);
  const int width = window() ? window()->width() : this->width();
  _saveButton->setFixedSize(std::max(160, width * 15 / 100), 50);
}

void ProfileScreen::onState(const ProfileState& state) {
  if (state.is(ProfileKind::LoadProfileFromRepoState)) {
    fillFields(state.profileMap.value_or(ProfileMap{}));
    _photo->setImage(state.photoBytes);
  } else if (state.is(ProfileKind::ProfileApiFailedState)) {
    ErrorDialog::Options options;
    options.message = "Something went wrong";
    openModal(new ErrorDialog(options, window()));
  } else if (state.is(ProfileKind::ProfileUpdateSuccessState)) {
    AppRouter* router = _shell.router;
    openModal(new SuccessDialog(
        [router] {
          if (router) goToRoute(*router, Routes::dashboard);
        },
        true, window()));
  }
}

void ProfileScreen::save() {
  whenOnline([this](bool online) {
    if (!online) {
      toastsOf(_shell).showWarning(kOfflineMessage, kOfflineTitle);
      return;
    }
    const ProfileState& state = _bloc.state();
    if (state.isProfileChanged != true) return;
    _shell.logEvent("update_profile");
    ProfileMap map = state.updatedProfileMap.value_or(ProfileMap{});
    map.insert("firstName", _firstName->text());
    map.insert("lastname", _lastName->text());
    map.insert("company", _company->text());
    map.insert("designation", _designation->text());
    map.insert("phone", _phone->text());
    map.insert("dimension", state.dimensionUom);
    map.insert("force", state.forceUom);
    map.insert("power", state.powerUom);
    if (map.value("uniqueKey").isEmpty()) map.insert("uniqueKey", ProfileRepo::newUniqueKey());
    _bloc.add(UpdateProfileEvent{map});
  });
}

void ProfileScreen::openChangePassword() {
  whenOnline([this](bool online) {
    if (!online) {
      toastsOf(_shell).showWarning(kOfflineMessage, kOfflineTitle);
      return;
    }
    openModal(new ChangePasswordDialog(_shell, _userRepo, &_bloc, window()));
  });
}

}  // namespace quorvel

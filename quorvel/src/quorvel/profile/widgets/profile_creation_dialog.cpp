/*
 * Collects the names, work details, units and picture for a new profile. The bloc's state is the
 * source of truth: each edit is sent there as an event, build() sets the button, the picture and
 * the file rules from it, and saving reads it rather than the widgets. A picture takes the longer
 * path through the file-selector channel and PickProfilePhotoEvent, and is shown once the bloc has
 * accepted its path. onState() reports the created map and closes the dialog.
 */
#include "quorvel/profile/widgets/profile_creation_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/profile/widgets/profile_photo.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"

namespace quorvel {

namespace {

inline constexpr const char* kFileSelectorChannel = "quorvel/file_selector";

// A required field autovalidates and refuses blank text, trimming as the bloc does for isValid, so
// the message and the button agree. The other fields accept anything.
FloatingLabelTextFormField* nameField(const QString& label, const QString& key,
                                      const QString& value, bool required, QWidget* parent) {
  FloatingLabelTextFormField::Options options;
  options.labelText = label;
  options.initialValue = value;
  options.autovalidate = required;
  auto* field = new FloatingLabelTextFormField(options, parent);
  field->setObjectName(key);
  if (required) {
    field->setValidator([label](const QString& text) -> std::optional<QString> {
      if (text.trimmed().isEmpty()) return "Please enter " + label;
      return std::nullopt;
    });
  } else {
    field->setValidator([](const QString&) { return std::optional<QString>(); });
  }
  return field;
}

QLabel* dialogHeading(const QString& text, QWidget* parent) {
  return accountText(text, 16, Qt::black, parent, true);
}

}  // namespace

ProfileCreationDialog::ProfileCreationDialog(const ShellContext& shell, ProfileBloc& bloc,
                                             std::function<void(const ProfileMap&)> onCreated,
                                             QWidget* parent)
    : AccountDialog(parent, 0, 28), _shell(shell), _bloc(bloc), _onCreated(std::move(onCreated)) {
  setObjectName("profile_creation_dialog");
  QWidget* window = parent ? parent->window() : nullptr;
  // Six tenths of the window but at least 760: a width of 1000 gives 600 and so 760, while 1500
  // gives 900. Without a parent it is 860. The multiplication comes first because 6 / 10 is 0 in
  // integers.
  card()->setFixedWidth(window ? std::max(760, window->width() * 6 / 10) : 860);
  QVBoxLayout* column = cardLayout();
  column->setSpacing(10);
  auto* title = accountText("Welcome to Quorvel", 24, Qt::black, card(), true);
  title->setObjectName("welcome_title");
  column->addWidget(title);
  auto* line = new QFrame(card());
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet("color: #dddddd;");
  column->addWidget(line);
  column->addWidget(accountText("Thank you for registering with us.", 15, Qt::black, card()));
  column->addWidget(accountText("Please complete your profile to make yourself more discoverable.",
                                15, Qt::black, card()));

  auto* row = new QHBoxLayout();
  row->setSpacing(32);
  auto* left = new QVBoxLayout();
  _photo = new ProfilePhoto(140, card());
  _photo->setObjectName("profile_photo");
  connect(_photo, &QPushButton::clicked, this, [this] { pickPhoto(); });
  left->addWidget(_photo, 0, Qt::AlignHCenter);
  auto* uploadRow = new QHBoxLayout();
  uploadRow->addStretch(1);
  uploadRow->addWidget(accountText("Upload Picture", 14, Qt::black, card()));
  auto* info = new QToolButton(card());
  info->setObjectName("upload_picture_info");
  info->setIcon(appIcon(AppIcon::infoOutlined, QColor(0x55, 0x55, 0x55), 18));
  info->setAutoRaise(true);
  info->setToolTip(kFileRules);
  uploadRow->addWidget(info);
  uploadRow->addStretch(1);
  left->addLayout(uploadRow);
  // Shown or hidden by build(): visible while the last picked file is refused.
  _rules = accountText(kFileRules, 12, QColor(0xd3, 0x2f, 0x2f), card());
  _rules->setObjectName("file_rules_text");
  _rules->setAlignment(Qt::AlignCenter);
  _rules->setFixedWidth(220);
  left->addWidget(_rules);
  left->addStretch(1);
  row->addLayout(left);

  auto* right = new QVBoxLayout();
  right->setSpacing(6);
  // Prefills the fields with what the bloc already holds. The reference is read during
  // construction only; the callbacks below go through holder.
  const ProfileState& s = _bloc.state();
  right->addWidget(dialogHeading("Personal Information", card()));
  auto* names = new QHBoxLayout();
  _firstName = nameField("First Name", "first_name_field", s.firstName, true, card());
  _lastName = nameField("Last Name", "last_name_field", s.lastName, true, card());
  names->addWidget(_firstName);
  names->addWidget(_lastName);
  right->addLayout(names);
  auto* work = new QHBoxLayout();
  _company = nameField("Company Name", "company_field", s.company, false, card());
  _designation = nameField("Designation", "designation_field", s.designation, false, card());
  work->addWidget(_company);
  work->addWidget(_designation);
  right->addLayout(work);
  ProfileBloc* holder = &_bloc;
  _firstName->setOnChanged([holder](const QString& t) { holder->add(FirstNameChangedEvent{t}); });
  _lastName->setOnChanged([holder](const QString& t) { holder->add(LastNameChangedEvent{t}); });
  _company->setOnChanged([holder](const QString& t) { holder->add(CompanyChangedEvent{t}); });
  _designation->setOnChanged(
      [holder](const QString& t) { holder->add(DesignationChangedEvent{t}); });

  right->addWidget(dialogHeading("Preference Settings", card()));
  auto* units = new QHBoxLayout();
  _dimension = new CustomDropDown({"Dimensions", kDimensionUnits, s.dimensionUom}, card());
  _dimension->setObjectName("dimension_drop_down");
  _power = new CustomDropDown({"Power", kPowerUnits, s.powerUom}, card());
  _power->setObjectName("power_drop_down");
  units->addWidget(_dimension);
  units->addWidget(_power);
  right->addLayout(units);
  auto* forceRow = new QHBoxLayout();
  _force = new CustomDropDown({"Force", kForceUnits, s.forceUom}, card());
  _force->setObjectName("force_drop_down");
  forceRow->addWidget(_force);
  forceRow->addStretch(1);
  right->addLayout(forceRow);
  _dimension->setOnChanged([holder](const QString& v) {
    // An empty choice is turned into the default, so the state does not get a blank unit.
    holder->add(DimensionUomChangedEvent{v.isEmpty() ? QString("Inches") : v});
  });
  _power->setOnChanged([holder](const QString& v) {
    holder->add(PowerUomChangedEvent{v.isEmpty() ? QString("Horsepower") : v});
  });
  _force->setOnChanged([holder](const QString& v) {
    holder->add(ForceUomChangedEvent{
        v.isEmpty() ? QString::fromLatin1(profileText(kDefaultProfileForce).data()) : v});
  });
  row->addLayout(right, 1);
  column->addLayout(row);

  _saveButton = new SpinnerButton("Save && Continue", card());
  _saveButton->setObjectName("save_and_continue_button");
  setPrimaryAction(_saveButton);
  _saveButton->setMinimumSize(220, 48);
  ShellContext context = shell;
  // Names and work details are trimmed here, so " Ann " is sent as "Ann". The event takes its own
  // copies before add() runs, which matters because creating resets the state.
  _saveButton->setAction([this, context] {
    context.logEvent("create_profile");
    const ProfileState& state = _bloc.state();
    _bloc.add(CreateProfileEvent{state.firstName.trimmed(), state.lastName.trimmed(),
                                 state.company.trimmed(), state.designation.trimmed(),
                                 state.dimensionUom, state.powerUom, state.forceUom, state.photo});
  });
  column->addWidget(_saveButton, 0, Qt::AlignRight);

  consumeState(
      _bloc, this, [this](const ProfileState& state) { onState(state); },
      [this](const ProfileState& state) { build(state); });
}

// Asks for a file and passes the answer on; without channels nothing is opened. The list of
// extensions just guides the selector, and the bloc checks the result itself.
void ProfileCreationDialog::pickPhoto() {
  _shell.logEvent("upload_picture");
  if (!_shell.channels) return;
  const nlohmann::json arguments = {
      {"typeGroups",
       nlohmann::json::array(
           {{{"label", "images"},
             {"extensions", nlohmann::json::array({"gif", "jpeg", "jpg", "png"})}}})}};
  // The reply can come after the dialog is gone. The QPointer is null by then, and the reply is
  // dropped.
  QPointer<ProfileCreationDialog> self(this);
  ProfileBloc* holder = &_bloc;
  _shell.channels->invokeMethod(kFileSelectorChannel, "openFile", arguments,
                                [self, holder](const ChannelReply& reply) {
                                  if (!self) return;
                                  // An error reply or one without a string leaves path empty and
                                  // is sent all the same. The bloc treats it as a cancelled pick:
                                  // the old photo stays and an earlier refusal is cleared.
                                  std::optional<QString> path;
                                  if (reply.isSuccess() && reply.value.is_string()) {
                                    path = QString::fromStdString(reply.value.get<std::string>());
                                  }
                                  holder->add(PickProfilePhotoEvent{[path] { return path; }});
                                });
}

void ProfileCreationDialog::build(const ProfileState& state) {
  _rules->setVisible(!state.isValidImage);
  // build() runs for other changes too, such as typed names; comparing paths keeps the file from
  // being read again each time. No photo, or one that cannot be opened, gives empty bytes.
  if (state.photo != _shownPhoto) {
    _shownPhoto = state.photo;
    QByteArray bytes;
    if (state.photo) {
      QFile file(*state.photo);
      // Reads at most 5242881 bytes, which bounds the memory used even if the file has grown since
      // the bloc checked its size.
      if (file.open(QIODevice::ReadOnly)) bytes = file.read(ProfileBloc::kMaxPhotoBytes + 1);
    }
    _photo->setImage(bytes);
  }
  const bool creating = state.is(ProfileKind::ProfileCreationRequestedState);
  // Blocked while creating, so a second press does not start another creation.
  _saveButton->setCanAct(state.isValid && !creating);
  _saveButton->setBusy(creating);
  // The failure state is built from defaults, so its units are Inches, Horsepower and Newton.
  // Without this step a box would still show the earlier choice while the next save sent the
  // default.
  if (state.is(ProfileKind::ProfileCreationFailureState)) {
    _dimension->comboBox()->setCurrentText(state.dimensionUom);
    _power->comboBox()->setCurrentText(state.powerUom);
    _force->comboBox()->setCurrentText(state.forceUom);
  }
}

// The callback gets the map before the dialog closes. A failed creation does not close it, so the
// dialog stays open for another try.
void ProfileCreationDialog::onState(const ProfileState& state) {
  if (state.is(ProfileKind::ProfileCreatedState)) {
    if (state.profileMap && _onCreated) _onCreated(*state.profileMap);
    close();
  } else if (state.is(ProfileKind::UnAutherizedState)) {
    close();
  }
}

}  // namespace quorvel

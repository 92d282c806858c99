/*
 * Shows a modal dialog in which a driver type, a driven type and an operating condition are
 * picked, and hands the resulting pair of service factors to the drive design. The choices live in
 * the ServiceFactorCubit: clicks and searches go to it, and its subscription calls rebuild, which
 * writes lists, check marks and values back to the widgets. Typed search text first passes through
 * a single-shot timer in its panel. The constructor saves the selection found on opening so that
 * back can restore it, while proceed sends the factors to the DriveDesignCubit.
 */
#include "quorvel/drive_design/widgets/service_factor_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "quorvel/shared/format_double.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/custom_radio_button.h"
#include "quorvel/shared/widgets/keyboard_tool_button.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/radio_group_keys.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

namespace {

// Word wrap is on so that long guideline texts break inside their column instead of widening the
// dialog. key becomes the object name and may be empty, as it is for the guideline lines of a
// card.
QLabel* text(const QString& content, const QString& key, const QString& style, QWidget* parent) {
  auto* label = new QLabel(content, parent);
  label->setObjectName(key);
  label->setStyleSheet(style);
  label->setWordWrap(true);
  return label;
}

// A head is shown in bold with its line directly after it, which is why the line texts begin with
// a space. frame and header are the fallback colours. The strings are read as Latin-1, so other
// characters would come out wrong.
struct CardTexts {
  const char* title;
  const char* line1Head;
  const char* line1;
  const char* line2Head;
  const char* line2;
  const char* frame;
  const char* header;
};

// buildCard picks its entry by the integer value of the OperatingCondition, so the entries must
// stay in the enum's order, and the values must lie in 0 to 2.
const CardTexts kCards[3] = {
    {"Intermittent", "Light Duty:", " Operate for no more than 6 hours per day.",
     "Load Limit:", " Always stay within the rated capacity.", "#4CAF50", "#E8F5E9"},
    {"Normal", "Normal Duty:", " Operates 6 to 16 hours per day.", "Load",
     " Peaks or starts can reach 200% of full load but should not exceed it.", "#FBC02D",
     "#FFF8E1"},
    {"Continuous", "Continuous Duty:", " Continuous use for 16-24 hours per day.", "Load",
     " Frequent starting or peak loads over 200% of full capacity.", "#E53935", "#FFEBEE"},
};

// The theme's frame and header colours of each card; the table's colours stand in without them.
struct CardColors {
  // These are pointers to members of the theme's colour set, not colours: buildCard resolves them
  // against the theme in force when the card is built.
  QColor velmora::QvelColors::*frame;
  QColor velmora::QvelColors::*header;
};
// Indexed like kCards, so both tables have to keep the same order.
const CardColors kCardColors[3] = {
    {&velmora::QvelColors::conditionGreen, &velmora::QvelColors::conditionGreenTint},
    {&velmora::QvelColors::conditionAmber, &velmora::QvelColors::conditionAmberTint},
    {&velmora::QvelColors::conditionRed, &velmora::QvelColors::conditionRedTint},
};

}  // namespace

ServiceFactorDialog::ServiceFactorDialog(ServiceFactorCubit& serviceFactorCubit,
                                         DriveDesignCubit& driveDesignCubit, UsageLogger log,
                                         QWidget* parent)
    : QDialog(parent),
      _serviceFactor(serviceFactorCubit),
      _driveDesign(driveDesignCubit),
      _log(std::move(log)) {
  setObjectName(QStringLiteral("service_factor_dialog"));
  setModal(true);
  setWindowTitle(QStringLiteral("Get Service Factor Data"));
  setStyleSheet(QStringLiteral("QDialog{background:white;}"));
  resize(1100, 760);
  // Within the application window: on a 720-pixel-high window the buttons were cut off.
  if (parent && parent->window()) {
    // Leaves 40 pixels free in each direction. In a 1280 by 720 window the room is 1240 by 680, so
    // the dialog keeps its width of 1100 and its height drops from 760 to 680.
    const QSize room = parent->window()->size() - QSize(40, 40);
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
  }

  // The selection is copied into members before anything here changes the cubit. These five values
  // are what back passes to resetSelection.
  const auto& opening = _serviceFactor.state();
  _openDriver = opening.getSelectedDriverType();
  _openDriven = opening.getSelectedDrivenType();
  _openCondition = opening.operatingCondition;
  _openSync = opening.selectedSyncServiceFactor;
  _openVBelt = opening.selectedVBeltServiceFactor;
  // The new search fields start empty, so a filter left in the cubit from an earlier opening has
  // to go too; otherwise the lists would be narrowed with nothing in the field to show why.
  _serviceFactor.filterDriverType("");
  _serviceFactor.filterDrivenType("");

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 16);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(
      text(QStringLiteral("Get Service Factor Data"), QStringLiteral("textGetServiceFactorData"),
           QStringLiteral("font-size:18px; font-weight:600;"), this),
      1);
  auto* close = new KeyboardToolButton(this);
  close->setObjectName(QStringLiteral("close_button"));
  close->setIcon(lineIcon(LineIcon::close, QColor(0x1D, 0x1B, 0x20), 20));
  close->setIconSize(QSize(20, 20));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QToolButton::clicked, this, [this] { back(false); });
  titleRow->addWidget(close);
  column->addLayout(titleRow);
  column->addWidget(text(QStringLiteral("Select Motor & Equipment Types"),
                         QStringLiteral("text_selectMotor"),
                         QStringLiteral("font-size:14px; font-weight:600;"), this));
  column->addWidget(text(
      QStringLiteral("THE CORRECT SERVICE FACTOR IS DETERMINED BY: \n1. The extent and frequency "
                     "of peak loads. | 2. The number of operating hours per year, broken down "
                     "into average hours per day of continuous service. | 3. The proper service "
                     "category (intermittent, normal or continuous). \nSelect the one that most "
                     "closely approximates your application condition"),
      QStringLiteral("text_serviceFactorInfo"), QStringLiteral("color:#555; font-size:11px;"),
      this));

  // The flag must be set before buildPanel, which names the panel by it. Later it decides whether
  // a search or a click goes to the driver or the driven side of the cubit.
  _driverPanel.driver = true;
  _drivenPanel.driver = false;
  auto* panels = new QHBoxLayout;
  panels->addWidget(buildPanel(_driverPanel, QStringLiteral("DriveR Type"),
                               QStringLiteral("Search DriveR type")));
  panels->addWidget(buildPanel(_drivenPanel, QStringLiteral("DriveN Type"),
                               QStringLiteral("Search DriveN type")));
  column->addLayout(panels, 1);

  auto* conditionsTitle =
      text(QStringLiteral("Operating Conditions"), QStringLiteral("text_operationsConditions"),
           QStringLiteral("font-size:14px; font-weight:600;"), this);
  conditionsTitle->setToolTip(QStringLiteral(
      "Service Factor Guidelines\nPeak Load: Consider the extent and frequency of peak "
      "loads.\nOperating Hours: Total yearly operating hours, with daily averages for continuous "
      "use.\nService Category: Choose between intermittent, normal, or continuous based on your "
      "application."));
  column->addWidget(conditionsTitle);
  auto* cards = new QHBoxLayout;
  for (auto c : {OperatingCondition::intermittent, OperatingCondition::normal,
                 OperatingCondition::continuous}) {
    cards->addWidget(buildCard(c));
  }
  column->addLayout(cards);
  // Comes after the card loop because buildCard creates the three radios that are handed over
  // here.
  _conditionKeys = new RadioGroupKeys(this);
  _conditionKeys->setButtons({_conditionRadios[0], _conditionRadios[1], _conditionRadios[2]});

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The application's own buttons: filled in the theme's primary colour with its on-primary
  // text, and outlined.
  auto* backButton = new CustomOutlinedButton(QStringLiteral("Back"), this);
  backButton->setObjectName(QStringLiteral("back_button"));
  auto* proceedButton = new CustomElevatedButton(QStringLiteral("Proceed with Drive Specs"), this);
  proceedButton->setObjectName(QStringLiteral("proceed_with_drive_specs_button"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a search field
  // would also press one of them and could close the dialog while the user is searching.
  backButton->setAutoDefault(false);
  proceedButton->setAutoDefault(false);
  backButton->setOnPressed([this] { back(true); });
  proceedButton->setOnPressed([this] { proceed(); });
  buttons->addWidget(backButton);
  buttons->addSpacing(12);
  buttons->addWidget(proceedButton);
  column->addLayout(buttons);

  // Subscribing comes last because rebuild dereferences the panels, radios, value labels and key
  // groups made above. The handle is kept so that the destructor can cancel it.
  _subscription =
      buildState(_serviceFactor, this, [this](const ServiceFactorState& s) { rebuild(s); });
}

// Fills in the pointers of the given panel and returns its outer widget. The timer, field and
// clear callbacks keep the address of the panel, so it has to live as long as they do; the two
// panels passed in are members of the dialog.
QWidget* ServiceFactorDialog::buildPanel(SearchPanel& panel, const QString& title,
                                         const QString& hint) {
  panel.panel = new QWidget(this);
  panel.panel->setObjectName(panel.driver ? QStringLiteral("driver_type_panel")
                                          : QStringLiteral("driven_type_panel"));
  auto* col = new QVBoxLayout(panel.panel);
  col->addWidget(text(title, QStringLiteral("text_Drive_Type"), QStringLiteral("font-weight:600;"),
                      panel.panel));
  // The search field with its trailing control: a search icon while empty, a clear control
  // once something is typed.
  auto* searchRow = new QHBoxLayout;
  panel.keys = new RadioGroupKeys(panel.panel);
  panel.field = new QLineEdit(panel.panel);
  panel.field->setObjectName(QStringLiteral("drive_type_search_field"));
  panel.field->setPlaceholderText(hint);
  // The application's outlined field and white list, not the toolkit's grey ones.
  const ControlTheme look = ControlTheme::of(this);
  panel.field->setMinimumHeight(40);
  panel.field->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 0 10px;"
                     " background: white; color: black; %2 }")
          .arg(velmora::cssColor(look.color(&velmora::QvelColors::borderGrey, Qt::gray)),
               look.style(&velmora::QvelTextStyles::nunitoRegular14).css()));
  const QColor iconColor(0x5C, 0x5C, 0x5C);
  auto* icon = new QLabel(panel.panel);
  icon->setObjectName(QStringLiteral("drive_type_search_icon"));
  icon->setPixmap(lineIcon(LineIcon::search, iconColor, 18).pixmap(18, 18));
  auto* clear = new QToolButton(panel.panel);
  clear->setObjectName(QStringLiteral("drive_type_search_clear_button"));
  clear->setIcon(lineIcon(LineIcon::close, iconColor, 16));
  clear->setAutoRaise(true);
  clear->setCursor(Qt::PointingHandCursor);
  clear->hide();
  // Listens to textChanged, which also fires when the text is cleared by code, so the icon and the
  // clear control swap in that case too.
  connect(panel.field, &QLineEdit::textChanged, panel.panel, [icon, clear](const QString& text) {
    icon->setVisible(text.isEmpty());
    clear->setVisible(!text.isEmpty());
  });
  searchRow->addWidget(panel.field, 1);
  searchRow->addWidget(icon);
  searchRow->addWidget(clear);
  col->addLayout(searchRow);
  panel.timer = new QTimer(panel.panel);
  panel.timer->setSingleShot(true);
  panel.timer->setInterval(kSearchPauseMs);
  SearchPanel* p = &panel;
  connect(panel.timer, &QTimer::timeout, this, [this, p] { runSearch(*p); });
  connect(panel.field, &QLineEdit::textEdited, this, [p] { p->timer->start(); });
  connect(panel.field, &QLineEdit::returnPressed, this, [p] { p->timer->start(0); });
  // clear() emits textChanged but not textEdited, so the handler that starts a search on typing
  // does not run, and the timer is started here by hand.
  connect(clear, &QToolButton::clicked, this, [p] {
    p->field->clear();
    p->timer->start(0);
  });
  auto* scroll = new QScrollArea(panel.panel);
  scroll->setObjectName(QStringLiteral("drive_type_list"));
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea#drive_type_list { border: 1px solid %1; border-radius: 4px;"
                     " background: white; }")
          .arg(velmora::cssColor(look.color(&velmora::QvelColors::dividerLine, Qt::gray))));
  panel.rowHost = new QWidget(scroll);
  panel.rowHost->setObjectName(QStringLiteral("drive_type_rows"));
  panel.rowHost->setStyleSheet(QStringLiteral("QWidget#drive_type_rows { background: white; }"));
  panel.rows = new QVBoxLayout(panel.rowHost);
  panel.rows->setSpacing(2);
  scroll->setWidget(panel.rowHost);
  panel.scroll = scroll;
  // The lists take the room the rest of the dialog leaves (they scroll), not the height of all
  // their entries: the dialog fits a 720-pixel window with its buttons in view.
  scroll->setMinimumHeight(120);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  col->addWidget(scroll, 1);
  return panel.panel;
}

// The condition's integer value selects the texts, the colours and the places in _conditionRadios,
// _syncValues and _vBeltValues. The value labels start empty and get their numbers from rebuild.
QWidget* ServiceFactorDialog::buildCard(OperatingCondition condition) {
  const int i = static_cast<int>(condition);
  const CardTexts& t = kCards[i];
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("card_") +
                      QString::fromStdString(operatingConditionName(condition)));
  // Lets a plain QWidget paint the frame that its style sheet describes.
  card->setAttribute(Qt::WA_StyledBackground);
  const ControlTheme theme = ControlTheme::of(this);
  const QColor frame = theme.color(kCardColors[i].frame, QColor(QString::fromLatin1(t.frame)));
  const QColor headerFill =
      theme.color(kCardColors[i].header, QColor(QString::fromLatin1(t.header)));
  // The style is bound to the object name so that the border does not repeat on the widgets inside
  // the card. The name must therefore be set before this line and stay usable as a style sheet id,
  // without spaces.
  card->setStyleSheet(QStringLiteral("#%1{border:1px solid %2; border-radius:6px;}")
                          .arg(card->objectName(), velmora::cssColor(frame)));
  auto* col = new QVBoxLayout(card);
  auto* header = new QWidget(card);
  header->setAttribute(Qt::WA_StyledBackground);
  header->setObjectName(QStringLiteral("card_header"));
  // Only the header itself: a translucent fill repeated on its children would darken them.
  header->setStyleSheet(
      QStringLiteral("#card_header{background:%1;}").arg(velmora::cssColor(headerFill)));
  auto* headerRow = new QHBoxLayout(header);
  _conditionRadios[i] = new CustomRadioButton(header);
  _conditionRadios[i]->setObjectName(QStringLiteral("radio_") + card->objectName());
  // Uses clicked and not toggled: setChecked in rebuild emits toggled when the mark changes, and
  // listening to that would send the state just received back to the cubit.
  connect(_conditionRadios[i], &QRadioButton::clicked, this,
          [this, condition] { _serviceFactor.selectOperatingCondition(condition); });
  headerRow->addWidget(_conditionRadios[i]);
  headerRow->addWidget(text(QString::fromLatin1(t.title), QStringLiteral("text_operatingCondition"),
                            QStringLiteral("font-weight:600;"), header),
                       1);
  col->addWidget(header);
  col->addWidget(text(QStringLiteral("Service Factor"), QStringLiteral("text_serviceFactor"),
                      QStringLiteral("font-weight:600;"), card));
  auto* values = new QGridLayout;
  values->addWidget(new QLabel(QStringLiteral("Synchronous"), card), 0, 0);
  values->addWidget(new QLabel(QStringLiteral("V-Belt"), card), 0, 1);
  _syncValues[i] = text({}, QStringLiteral("syncserviceFactor"),
                        QStringLiteral("background:#F2F2F2; padding:4px;"), card);
  _vBeltValues[i] = text({}, QStringLiteral("vBeltserviceFactor"),
                         QStringLiteral("background:#F2F2F2; padding:4px;"), card);
  values->addWidget(_syncValues[i], 1, 0);
  values->addWidget(_vBeltValues[i], 1, 1);
  col->addLayout(values);
  col->addWidget(text(QStringLiteral("Service Guidelines"),
                      QStringLiteral("text_serviceGuidelines"), QStringLiteral("font-weight:600;"),
                      card));
  // The bold markup makes QLabel treat the line as rich text, so a "<" or "&" added to the card
  // table would be read as markup as well.
  for (auto [head, rest] : {std::pair{t.line1Head, t.line1}, std::pair{t.line2Head, t.line2}}) {
    col->addWidget(text(
        QStringLiteral("• <b>%1</b>%2").arg(QString::fromLatin1(head), QString::fromLatin1(rest)),
        QString(), QStringLiteral("font-size:11px;"), card));
  }
  return card;
}

// Reads the field when the search runs and not when the timer was started, so the latest text is
// used.
void ServiceFactorDialog::runSearch(SearchPanel& panel) {
  const std::string needle = panel.field->text().toStdString();
  if (panel.driver) {
    _serviceFactor.filterDriverType(needle);
  } else {
    _serviceFactor.filterDrivenType(needle);
  }
}

// Runs a waiting search at once. The timer is stopped first so that the same search does not run a
// second time when it would have fired; a panel with no timer running is left alone.
void ServiceFactorDialog::flushPendingSearch() {
  for (SearchPanel* p : {&_driverPanel, &_drivenPanel}) {
    if (p->timer->isActive()) {
      p->timer->stop();
      runSearch(*p);
    }
  }
}

bool ServiceFactorDialog::isSearchPending() const {
  return _driverPanel.timer->isActive() || _drivenPanel.timer->isActive();
}

// Works in two ways. If the ids and their order are unchanged, as after a click on another entry,
// just the check marks are updated, so the rows and the scroll position stay. If they differ, as
// when a search cuts five entries to two, the rows are made anew. radios[i] belongs to shownIds[i]
// in both cases. items must point to a list, as it is dereferenced unchecked.
void ServiceFactorDialog::rebuildRows(SearchPanel& panel, const DriveTypeItems& items) {
  std::vector<std::string> ids;
  ids.reserve(items->size());
  for (const auto& entry : *items) ids.push_back(entry->driveData.id);
  if (ids == panel.shownIds) {
    // The same entries: a choice keeps both lists where they are.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      panel.radios[i]->setChecked((*items)[i]->isSelected);
    }
    panel.keys->refresh();
    return;
  }
  panel.shownIds = std::move(ids);
  // Cleared before the rows go, so that the panel holds no pointers to radios about to be deleted.
  panel.radios.clear();
  while (auto* item = panel.rows->takeAt(0)) {
    // A row may be the sender of the click being handled: detach it now, delete it later.
    if (auto* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // takeAt hands the layout item to the caller, and deleting it does not delete its widget. The
    // stretch at the end of the list is such an item without a widget, which is why the widget is
    // tested above.
    delete item;
  }
  for (const auto& entry : *items) {
    auto* row = new QWidget(panel.rowHost);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* radio = new CustomRadioButton(row);
    radio->setObjectName(QStringLiteral("radio_drive_type"));
    // The check mark follows isSelected in the cubit's state, here and in the branch for unchanged
    // entries, and not Qt's own grouping of sibling radios.
    radio->setAutoExclusive(false);
    radio->setChecked(entry->isSelected);
    // The id is copied because the click handler outlives this loop and may run after the list
    // behind entry has been replaced.
    const std::string id = entry->driveData.id;
    const bool driver = panel.driver;
    connect(radio, &QRadioButton::clicked, this, [this, id, driver] {
      if (driver) {
        _serviceFactor.selectDriverType(id);
      } else {
        _serviceFactor.selectDrivenType(id);
      }
    });
    layout->addWidget(radio);
    panel.radios.push_back(radio);
    auto* name = new QLabel(QString::fromStdString(entry->driveData.name), row);
    name->setObjectName(QStringLiteral("text_drive_type"));
    layout->addWidget(name, 1);
    panel.rows->addWidget(row);
  }
  // Takes up the spare height, so a short result list stays at the top instead of spreading over
  // the whole area.
  panel.rows->addStretch(1);
  panel.keys->setButtons({panel.radios.begin(), panel.radios.end()});
  // A new list (another search) starts at its top, or at its chosen entry, once laid out.
  if (isVisible()) {
    // The new rows have no final positions until the layout has run, so the scrolling is queued.
    // While the dialog is hidden it is left to showEvent. With this as the context object, the
    // queued call is dropped if the dialog is destroyed first.
    SearchPanel* p = &panel;
    QMetaObject::invokeMethod(
        this, [this, p] { showChosen(*p); }, Qt::QueuedConnection);
  }
}

// Scrolls to the row that holds the checked radio, so the name beside it comes into view too. If
// no entry is checked, for example because the search filtered the chosen one out, the position
// stays as it is.
void ServiceFactorDialog::showChosen(SearchPanel& panel) {
  for (QRadioButton* radio : panel.radios) {
    if (radio->isChecked()) {
      panel.scroll->ensureWidgetVisible(radio->parentWidget(), 0, 0);
      return;
    }
  }
}

void ServiceFactorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once the lists have their sizes: from the event loop, after the show has laid them out.
  QMetaObject::invokeMethod(
      this,
      [this] {
        showChosen(_driverPanel);
        showChosen(_drivenPanel);
      },
      Qt::QueuedConnection);
}

// Brings the widgets in line with the whole state, whichever part changed. The factors of all
// three conditions are shown, not just those of the chosen one, so they can be compared before
// picking.
void ServiceFactorDialog::rebuild(const ServiceFactorState& s) {
  rebuildRows(_driverPanel, s.filteredDriverTypes);
  rebuildRows(_drivenPanel, s.filteredDrivenTypes);
  for (int i = 0; i < 3; ++i) {
    const auto condition = static_cast<OperatingCondition>(i);
    _conditionRadios[i]->setChecked(s.operatingCondition == condition);
    const auto [sync, vBelt] = s.factorsOf(condition);
    _syncValues[i]->setText(formatDouble(sync));
    _vBeltValues[i]->setText(formatDouble(vBelt));
  }
  _conditionKeys->refresh();
}

// Takes the factors of the chosen condition from the state and not from the labels, whose text is
// formatted for display. The pair is copied first, so the update of the cubit on the next line
// cannot alter what the drive design receives.
void ServiceFactorDialog::proceed() {
  const auto [sync, vBelt] =
      _serviceFactor.state().factorsOf(_serviceFactor.state().operatingCondition);
  _serviceFactor.selectServiceFactor(sync, vBelt);
  // The flags go with the values: the factors are marked as enabled and changed, and as not typed
  // by hand, since they come from this dialog.
  _driveDesign.updateServiceFactor({.syncValue = sync,
                                    .vBeltValue = vBelt,
                                    .isServiceFactorEnabled = true,
                                    .isServiceFactorChanged = true,
                                    .isServiceFactorTextEdit = false});
  if (_log) _log(QStringLiteral("assign_service_factor"));
  // A search still waiting must not change the filter after the dialog has closed.
  _driverPanel.timer->stop();
  _drivenPanel.timer->stop();
  accept();
}

// Undoes the choices made here by giving the cubit the values saved in the constructor; the drive
// design is not touched. The Back button passes true and is logged as a cancel, while the close
// button and Escape pass false. The timers stop first so that no late search follows the reset.
void ServiceFactorDialog::back(bool logIt) {
  _driverPanel.timer->stop();
  _drivenPanel.timer->stop();
  _serviceFactor.resetSelection(_openDriver, _openDriven, _openCondition, _openSync, _openVBelt);
  if (logIt && _log) _log(QStringLiteral("cancel_service_factor_dialog"));
  reject();
}

void ServiceFactorDialog::keyPressEvent(QKeyEvent* event) {
  // Escape is the close button: the choices made here are undone.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // QDialog's own handling of Escape goes straight to reject(), which would close the dialog
    // without restoring the saved selection.
    back(false);
    return;
  }
  QDialog::keyPressEvent(event);
}

// The subscription's callback calls rebuild on this object, so it is cancelled before the members
// and child widgets it uses are destroyed.
ServiceFactorDialog::~ServiceFactorDialog() {
  _subscription.cancel();
}

}  // namespace quorvel

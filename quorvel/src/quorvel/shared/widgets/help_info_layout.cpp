#include "quorvel/shared/widgets/help_info_layout.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "quorvel/shared/launch_the_url.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/line_icons.h"
#include "quorvel/shared/widgets/toast_manager.h"

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(lcHelp, "quorvel.help")

const QString kBox = QStringLiteral("background:white;border:1px solid #CAC4D0;");

QString setting(const char* pointer) {
  try {
    return QString::fromStdString(AppSettings::text(pointer));
  } catch (const std::exception& e) {
    qCWarning(lcHelp) << e.what();
    return {};
  }
}

QWidget* boxed(QWidget* content, QWidget* parent, const char* name) {
  auto* frame = new QWidget(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(QStringLiteral("#%1{%2}").arg(QString::fromLatin1(name), kBox));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return frame;
}

QLabel* plain(const QString& text, QWidget* parent, const QString& style = {}) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("border:none;font-size:14px;color:#1D1B20;") + style);
  return label;
}

QIcon svgAsset(const QString& assetsRoot, const char* key) {
  QSvgRenderer renderer(assetsRoot + QStringLiteral("/assets/") + QString::fromLatin1(key));
  if (!renderer.isValid()) return {};
  QPixmap pixmap(56, 56);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(2.0);
  return QIcon(pixmap);
}

// A table of rows of widgets with lines between rows and columns.
QWidget* grid(const std::vector<std::vector<QWidget*>>& rows, QWidget* parent,
              bool lineAbove = false) {
  auto* table = new QWidget(parent);
  auto* layout = new QGridLayout(table);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  int r = 0;
  for (const auto& cells : rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      auto* cell = new QWidget(table);
      cell->setAttribute(Qt::WA_StyledBackground);
      const bool top = r > 0 || lineAbove;
      cell->setStyleSheet(QStringLiteral("QWidget#cell{border:none;%1%2}")
                              .arg(top ? QStringLiteral("border-top:1px solid #CAC4D0;") : "",
                                   c > 0 ? QStringLiteral("border-left:1px solid #CAC4D0;") : ""));
      cell->setObjectName(QStringLiteral("cell"));
      auto* inner = new QVBoxLayout(cell);
      inner->setContentsMargins(14, 10, 14, 10);
      cells[c]->setParent(cell);
      inner->addWidget(cells[c]);
      layout->addWidget(cell, r, static_cast<int>(c));
      layout->setColumnStretch(static_cast<int>(c), 1);
    }
    ++r;
  }
  return table;
}

}  // namespace

HelpSectionHeader::HelpSectionHeader(const QString& title, QWidget* parent)
    : QLabel(title, parent) {
  setStyleSheet(
      QStringLiteral("border:none;font-size:15px;font-weight:600;color:#1D1B20;"
                     "padding-left:4px;"));
}

BeltSelectionGuideItem::BeltSelectionGuideItem(const QString& title, const QString& description,
                                               const QIcon& icon, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (!icon.isNull()) {
    auto* picture = new QLabel(this);
    picture->setStyleSheet(QStringLiteral("border:none;"));
    picture->setPixmap(icon.pixmap(28, 28));
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addSpacing(10);
  }
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  column->addWidget(plain(title, this, QStringLiteral("font-weight:600;")));
  column->addWidget(plain(description, this, QStringLiteral("color:#4D4D4D;")));
  row->addLayout(column, 1);
}

Result<QByteArray> DownloadHelpManualWidget::manualBytes(const HelpScope& scope,
                                                         const QString& fileName) {
  if (!scope.renderManual) {
    return Result<QByteArray>::fail(FailureKind::unexpected,
                                    "the manual " + fileName.toStdString() + " cannot be rendered");
  }
  const QString source = QStringLiteral("%1/assets/documents/%2.txt")
                             .arg(scope.assetsRoot, QFileInfo(fileName).completeBaseName());
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    return Result<QByteArray>::fail(FailureKind::storage,
                                    "the manual " + fileName.toStdString() + " is missing");
  }
  return scope.renderManual(scope.assetsRoot, QString::fromUtf8(file.readAll()));
}

DownloadHelpManualWidget::DownloadHelpManualWidget(const QString& title, const QString& fileName,
                                                   HelpScope scope, QWidget* parent)
    : QWidget(parent) {
  if (!scope.toasts) throw std::invalid_argument("the help page has no toasts to tell downloads");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 4);
  auto* caption = plain(title, this);
  caption->setAlignment(Qt::AlignCenter);
  caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 5 + 4);
  column->addWidget(caption);
  auto* button =
      new QPushButton(lineIcon(LineIcon::pdf, Qt::white), QStringLiteral("Download"), this);
  button->setObjectName(QStringLiteral("download_manual_button"));
  button->setProperty("fileName", fileName);
  button->setMaximumWidth(160);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton{background:#FFA500;color:white;border:none;border-radius:4px;padding:6px 14px;"
      "font-weight:600;}"));
  column->addWidget(button, 0, Qt::AlignHCenter);
  connect(button, &QPushButton::clicked, this, [scope, fileName] {
    if (!scope.toasts) return;  // the window is closing
    auto bytes = manualBytes(scope, fileName);
    if (!bytes) {
      scope.toasts->showWarning(QStringLiteral("The manual could not be prepared: %1")
                                    .arg(QString::fromStdString(bytes.failure().message)),
                                QStringLiteral("Help"));
      return;
    }
    if (!scope.saveManual) {
      scope.toasts->showWarning(
          QStringLiteral("The manual could not be prepared: the manual %1 cannot be saved")
              .arg(fileName),
          QStringLiteral("Help"));
      return;
    }
    [](ManualSaver save, QByteArray data, QString name,
       QPointer<ToastManager> toasts) -> QCoro::Task<> {
      const auto saved = co_await save(std::move(data), name);
      if (!toasts) co_return;
      if (saved) {
        const QFileInfo file(saved.value());
        toasts->showToast(file.absolutePath(),
                          QStringLiteral("File %1 has been downloaded").arg(file.fileName()));
      } else {
        toasts->showWarning(QString::fromStdString(saved.failure().message),
                            QStringLiteral("Help"));
      }
    }(scope.saveManual, bytes.value(), fileName, scope.toasts);
  });
}

ContactInfoWidget::ContactInfoWidget(const QString& label, const QString& value, const QIcon& icon,
                                     std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(plain(label, this, QStringLiteral("font-weight:600;")));
  auto* row = new QHBoxLayout();
  auto* badge = new QLabel(this);
  badge->setFixedSize(32, 32);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(
      QStringLiteral("border:1px solid #FFA500;border-radius:16px;background:#FFF3DC;"));
  badge->setPixmap(icon.pixmap(18, 18));
  auto* link = new QPushButton(value, this);
  link->setObjectName(QStringLiteral("contact_link"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;color:#1D1B20;text-decoration:underline;font-size:14px;}"));
  connect(link, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  row->addWidget(badge);
  row->addWidget(link);
  row->addStretch(1);
  column->addLayout(row);
}

HelpInfoLayout::HelpInfoLayout(HelpScope scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("help_info_layout"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#help_info_layout{background:#F5F5F5;}"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(16, 16, 16, 16);
  page->setSpacing(12);

  // 1. The manuals.
  auto* documents = new QWidget(this);
  auto* docRow = new QHBoxLayout(documents);
  docRow->setContentsMargins(16, 12, 16, 12);
  docRow->addWidget(plain(QStringLiteral("Installation & Maintenance \nRecommendations"), documents,
                          QStringLiteral("font-weight:600;font-size:15px;")));
  const char* titles[3] = {"5 or 5 rule - Synchronous Belt Installation Tip",
                           "Installation & Maintenance Best Practice",
                           "Installation and Maintenance Guide"};
  for (int i = 0; i < 3; ++i) {
    docRow->addWidget(
        new DownloadHelpManualWidget(QString::fromLatin1(titles[i]),
                                     QString::fromLatin1(kManualFiles[i]), scope, documents),
        1);
  }
  page->addWidget(boxed(documents, this, "help_documents_box"));

  // 2. The guide.
  const QColor green(0x2E, 0x7D, 0x32);
  const auto answer = [](const char* text) { return plain(QString::fromUtf8(text), nullptr); };
  auto* guide = grid(
      {{new HelpSectionHeader(QStringLiteral("Belt Selection Guide")),
        new HelpSectionHeader(QStringLiteral("Belt Type"))},
       {new BeltSelectionGuideItem(QStringLiteral("Choose Your Belt Type"),
                                   QStringLiteral("Does the Driver and Driven need to be timed?"),
                                   lineIcon(LineIcon::check, green, 28)),
        answer("Yes, Synchronous Belt")},
       {new BeltSelectionGuideItem(QStringLiteral("Energy Efficiency"),
                                   QStringLiteral("Is energy usage a major concern?"),
                                   lineIcon(LineIcon::leaf, green, 28)),
        answer("Yes, Synchronous Belt")},
       {new BeltSelectionGuideItem(QStringLiteral("Environment"),
                                   QStringLiteral("Will the belt operate in an oily environment?"),
                                   svgAsset(scope.assetsRoot, "images/water_droplet_icon.svg")),
        answer("Yes, Synchronous Belt")},
       {new BeltSelectionGuideItem(
            QStringLiteral("Debris / Shock Load"),
            QStringLiteral("Will the drive face heavy debris or shock loading?"),
            svgAsset(scope.assetsRoot, "images/warning_icon.svg")),
        answer("Yes, V-Belt")}},
      this);
  page->addWidget(boxed(guide, this, "help_guide_box"));

  // 3. The two recommendation tables.
  auto* pair = new QWidget(this);
  auto* pairRow = new QHBoxLayout(pair);
  pairRow->setContentsMargins(0, 0, 0, 0);
  pairRow->setSpacing(12);
  auto* syncBox = new QWidget(pair);
  auto* syncColumn = new QVBoxLayout(syncBox);
  syncColumn->setContentsMargins(0, 8, 0, 0);
  auto* syncHeader = new HelpSectionHeader(QStringLiteral("If Synchronous Belt is selected"));
  syncHeader->setObjectName(QStringLiteral("help_sync_header"));
  syncColumn->addWidget(syncHeader);
  syncColumn->addWidget(grid(
      {{new BeltSelectionGuideItem(QStringLiteral("Silent Operation"),
                                   QStringLiteral("Is noise a major concern?"), QIcon()),
        answer("Choose Nerolan™")},
       {new BeltSelectionGuideItem(
            QStringLiteral("Replacing another carbon belt"),
            QStringLiteral("Are you replacing another maker's carbon synchronous belt?"), QIcon()),
        answer("Choose ardix Tarvex Carbon \nor Brenzo")},
       {new BeltSelectionGuideItem(
            QStringLiteral("Extreme Temperatures"),
            QString::fromUtf8("Will the drive operate in extreme temperatures (below -30°F or "
                              "above 140°F)?"),
            QIcon()),
        answer("Choose Brenzo or \nNerolan™")}},
      syncBox, true));
  // The two tables stand side by side at the height of the taller: the shorter one's spare
  // height goes below it, not into its heading.
  syncColumn->addStretch(1);
  pairRow->addWidget(boxed(syncBox, pair, "help_sync_box"), 1);
  auto* vBox = new QWidget(pair);
  auto* vColumn = new QVBoxLayout(vBox);
  vColumn->setContentsMargins(0, 8, 0, 0);
  auto* vHeader = new HelpSectionHeader(QStringLiteral("If V-Belt is selected"));
  vHeader->setObjectName(QStringLiteral("help_vbelt_header"));
  vColumn->addWidget(vHeader);
  vColumn->addWidget(
      grid({{new BeltSelectionGuideItem(
                QStringLiteral("Drive Type"),
                QStringLiteral(
                    "Recommend ardix V Wedge or ardix VX Drenwick except for backbend drives."),
                QIcon())},
            {new BeltSelectionGuideItem(
                QStringLiteral("Heavy Loads"),
                QStringLiteral("For heavy loads over 3 belts, recommend Kaldren."), QIcon())},
            {new BeltSelectionGuideItem(
                QStringLiteral("Personalized Recommendations"),
                QStringLiteral("Get personalized recommendations based on your system's needs."),
                QIcon())}},
           vBox, true));
  vColumn->addStretch(1);
  pairRow->addWidget(boxed(vBox, pair, "help_vbelt_box"), 1);
  page->addWidget(pair);

  // 4. The contacts.
  const QString phone = setting("/support/phone");
  const QString email = setting("/support/email");
  PlatformChannels* channels = scope.channels;
  auto* contacts =
      grid({{new ContactInfoWidget(QStringLiteral("Phone:"), phone,
                                   lineIcon(LineIcon::phone, QColor(0xFF, 0xA5, 0x00)),
                                   [channels, phone] {
                                     if (!channels) return;
                                     QUrl url;
                                     url.setScheme(QStringLiteral("tel"));
                                     url.setPath(phone);
                                     launchTheUrl(*channels, url.toString(QUrl::FullyEncoded));
                                   }),
             new ContactInfoWidget(QStringLiteral("Email:"), email,
                                   lineIcon(LineIcon::mail, QColor(0xFF, 0xA5, 0x00)),
                                   [channels, email] {
                                     if (channels) mailTo(*channels, {email});
                                   })}},
           this);
  page->addWidget(boxed(contacts, this, "help_contact_box"));
  page->addStretch(1);
}

}  // namespace quorvel

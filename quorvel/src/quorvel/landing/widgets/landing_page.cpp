#include "quorvel/landing/widgets/landing_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shell/widgets/footers.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

namespace {

QColor lightPrimary() {
  return velmora::velmoraUIThemeLight().colorScheme.primary;
}

QLabel* landingText(const QString& content, int pixelSize, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(content, parent);
  label->setWordWrap(true);
  label->setStyleSheet("color: black; background: transparent;");
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  if (bold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QLabel* landingPicture(const QString& key, QSize size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(assetPixmap(key, size, parent->devicePixelRatioF()));
  label->setFixedSize(size);
  label->setStyleSheet("background: transparent;");
  return label;
}

// A step of the process strip: the picture above its caption.
QWidget* processWidget(const QString& key, const QString& caption, QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* column = new QVBoxLayout(widget);
  column->addWidget(landingPicture(key, QSize(64, 64), widget), 0, Qt::AlignHCenter);
  auto* label = landingText(caption, 16, widget);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  return widget;
}

// One result: the picture left of its caption.
QWidget* resultWidget(const QString& key, const QString& caption, QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* row = new QHBoxLayout(widget);
  row->addWidget(landingPicture(key, QSize(28, 28), widget));
  row->addWidget(landingText(caption, 16, widget));
  return widget;
}

// A wrapping label that asks for the width of its text on one line: it wraps only when the row
// has less room (a plain wrapping label asks for about half and wraps on a wide window).
class OneLineFirstLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override {
    const QSize wrapped = QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
    if (oneLine <= wrapped.width()) return wrapped;
    return {oneLine, heightForWidth(oneLine)};
  }
};

// A white card with a coloured strip holding the picture on its left.
QWidget* featureCard(const QString& key, const QString& content, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName("feature_card");
  card->setMinimumHeight(70);
  card->setStyleSheet(QString("QFrame#feature_card { background: white; border: 1px solid %1; "
                              "border-radius: 8px; }")
                          .arg(lightPrimary().name()));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(0, 0, 8, 0);
  auto* strip = new QFrame(card);
  strip->setFixedWidth(60);
  strip->setStyleSheet(QString("background: %1; border-top-left-radius: 8px; "
                               "border-bottom-left-radius: 8px;")
                           .arg(lightPrimary().name()));
  auto* stripLayout = new QVBoxLayout(strip);
  stripLayout->addWidget(landingPicture(key, QSize(32, 32), strip), 0, Qt::AlignCenter);
  row->addWidget(strip);
  auto* label = landingText(content, 16, card);
  row->addWidget(label, 1);
  return card;
}

}  // namespace

LandingPage::LandingPage(const ShellContext& shell, QWidget* parent)
    : QWidget(parent), _shell(shell) {
  setObjectName("landing_page");
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  // Top: the parent-company logo box on the left, the product logo centred.
  auto* top = new QWidget(this);
  auto* topGrid = new QGridLayout(top);
  topGrid->setContentsMargins(0, 0, 0, 0);
  auto* logoBox = new QLabel(top);
  logoBox->setFixedSize(160, 110);
  logoBox->setStyleSheet(QString("background: %1;").arg(lightPrimary().name()));
  logoBox->setPixmap(assetPixmap("assets/images/ardenix_container_logo.png", QSize(160, 110),
                                 devicePixelRatioF()));
  topGrid->addWidget(logoBox, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  topGrid->addWidget(
      landingPicture("assets/images/quorvane_black_text_logo.png", QSize(200, 48), top), 0, 0,
      Qt::AlignHCenter | Qt::AlignTop);
  page->addWidget(top);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("landing_scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet("QScrollArea { background: transparent; }");
  scroll->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget();
  holder->setStyleSheet("background: transparent;");
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(32, 8, 32, 16);
  auto* card = new QFrame(holder);
  card->setObjectName("landing_card");
  card->setStyleSheet(QString("QFrame#landing_card { background: white; border: 1px solid %1; "
                              "border-radius: 8px; }")
                          .arg(lightPrimary().name()));
  auto* content = new QVBoxLayout(card);
  content->setContentsMargins(24, 24, 24, 24);
  content->setSpacing(16);

  auto* headline = new QHBoxLayout();
  headline->addStretch(1);
  headline->addWidget(landingPicture("assets/images/eco_image.png", QSize(48, 48), card));
  auto* headlineText = new OneLineFirstLabel("Maximize belt drive efficiency in seconds", card);
  headlineText->setObjectName("landing_headline");
  headlineText->setWordWrap(true);
  headlineText->setStyleSheet("color: black; background: transparent;");
  QFont headlineFont = headlineText->font();
  headlineFont.setPixelSize(28);
  headlineFont.setWeight(QFont::DemiBold);
  headlineText->setFont(headlineFont);
  headlineText->setAlignment(Qt::AlignCenter);
  headline->addWidget(headlineText);
  headline->addStretch(1);
  content->addLayout(headline);

  content->addWidget(landingText("How It Works", 22, card, true));
  auto* process = new QHBoxLayout();
  process->addWidget(processWidget("assets/images/belt_type_image.png", "Select Belt Type", card),
                     1);
  process->addWidget(landingPicture("assets/images/line_image.png", QSize(80, 8), card));
  process->addWidget(
      processWidget("assets/images/drive_specs_image.png", "Enter Drive Specs", card), 1);
  process->addWidget(landingPicture("assets/images/line_image.png", QSize(80, 8), card));
  process->addWidget(
      processWidget("assets/images/optimized_result_image.png", "Get Optimized Results", card), 1);
  content->addLayout(process);

  auto* band = new QFrame(card);
  band->setStyleSheet(QString("background: %1;").arg(lightPrimary().name()));
  auto* bandLayout = new QVBoxLayout(band);
  bandLayout->addWidget(landingText("The Results", 22, band, true));
  auto* results = new QHBoxLayout();
  results->addStretch(1);
  results->addWidget(resultWidget("assets/images/part_numbers_image.png", "Part Numbers", band));
  results->addWidget(resultWidget("assets/images/power_image.png", "Power Ratings", band));
  results->addWidget(resultWidget("assets/images/tensioning_image.png", "Tensioning Info", band));
  results->addWidget(resultWidget("assets/images/radio_button_image.png", "Drive Layouts", band));
  results->addStretch(1);
  bandLayout->addLayout(results);
  content->addWidget(band);

  auto* advantage = landingText("Take Advantage of Quorvel Design Software", 22, card, true);
  advantage->setAlignment(Qt::AlignCenter);
  content->addWidget(advantage);
  auto* features = new QGridLayout();
  features->setSpacing(16);
  features->addWidget(
      featureCard("assets/images/upgrade_image.png",
                  "Upgrade your drive systems for maximum performance and efficiency and belt "
                  "life.",
                  card),
      0, 0);
  features->addWidget(featureCard("assets/images/energy_savings_image.png",
                                  "Maximize energy savings by reducing power consumption.", card),
                      0, 1);
  features->addWidget(
      featureCard("assets/images/spanner_image.png",
                  "Optimal system installation with detailed guidelines and tools.", card),
      1, 0);
  features->addWidget(featureCard("assets/images/monitor_image.png",
                                  "Intuitive user interface and precise results.", card),
                      1, 1);
  content->addLayout(features);

  auto* start = new CustomElevatedButton("Start Operational Savings Today", card);
  start->setObjectName("start_operation_savings_today");
  start->setOnPressed([this] { onStart(); });
  content->addWidget(start, 0, Qt::AlignHCenter);

  holderLayout->addWidget(card);
  holderLayout->addStretch(1);
  scroll->setWidget(holder);
  page->addWidget(scroll, 1);
  page->addWidget(new LoginFooter(_shell, this));
}

QCoro::Task<> LandingPage::onStart() {
  if (!_shell.router) co_return;
  QPointer<LandingPage> self(this);
  AppRouter* router = _shell.router;
  auto stored = co_await router->updateIsFirstTimeUserFlag();
  // A mark that could not be stored leaves the page where it is.
  if (!self || !stored.ok()) co_return;
  ShellContext shell = _shell;
  goToRoute(*router, Routes::login);
  shell.logEvent("landingscreen");
}

void LandingPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xF2, 0xF2, 0xF2));
}

}  // namespace quorvel

#include "quorvel/shared/widgets/belt_selection_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "quorvel/shared/widgets/dashed_line_painter.h"
#include "quorvel/shared/widgets/theme_lookup.h"
#include "quorvel/shared/widgets/toast_overlay.h"

namespace quorvel {

namespace {

constexpr const char* kStepNames[] = {"Select Belt", "Enter drive specs", "Get optimized results"};
constexpr const char* kStepKeys[] = {"belt_type_select_belt", "belt_type_enterDriveSpecs",
                                     "belt_type_getOptimizedResults"};

class DashedConnector : public QWidget {
 public:
  explicit DashedConnector(QWidget* parent) : QWidget(parent) { setFixedSize(56, 2); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.translate(0, height() / 2.0);
    DashedLinePainter::paint(painter, QSizeF(width(), 0));
  }
};

}  // namespace

BeltSelectionProgressIndicator::BeltSelectionProgressIndicator(int currentStep, QWidget* parent)
    : QWidget(parent) {
  const ControlTheme theme = ControlTheme::of(this);
  const QColor primary = theme.scheme.primary;
  const QColor grey = theme.color(&velmora::QvelColors::hintGrey, QColor(0x9F9DA2));
  const QColor darkGrey = theme.color(&velmora::QvelColors::bodyText, QColor(0x4D4D4D));
  const QColor surface = theme.scheme.surface;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  for (int step = 1; step <= 3; ++step) {
    const bool reached = isReached(step, currentStep);
    auto* badge = new QLabel(QString::number(step), this);
    badge->setObjectName(QStringLiteral("belt_type_progress_%1").arg(step));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:4px;"
                                        "font-weight:700;font-size:14px;}")
                             .arg((reached ? primary : grey).name(),
                                  (reached ? surface : QColor(Qt::white)).name()));
    row->addWidget(badge);
    auto* name = new QLabel(QString::fromUtf8(kStepNames[step - 1]), this);
    name->setObjectName(QString::fromLatin1(kStepKeys[step - 1]));
    name->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:600;font-size:14px;}")
                            .arg((reached ? QColor(Qt::black) : darkGrey).name()));
    row->addWidget(name);
    if (step < 3) row->addWidget(new DashedConnector(this), 0, Qt::AlignVCenter);
  }
}

BeltSelectionHeader::BeltSelectionHeader(const QString& title, int currentStep, QWidget* parent)
    : QWidget(parent) {
  markToastHeader(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 12, 24, 12);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("belt_selection_title"));
  titleLabel->setStyleSheet(QStringLiteral("QLabel{color:black;font-weight:700;font-size:22px;}"));
  row->addWidget(titleLabel);
  row->addStretch(1);
  row->addWidget(new BeltSelectionProgressIndicator(currentStep, this));
  row->addStretch(2);
}

void BeltSelectionHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
}

}  // namespace quorvel

#include "quorvel/shared/widgets/help_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/line_icons.h"

namespace quorvel {

HelpDialog::HelpDialog(HelpScope scope, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("help_dialog"));
  setModal(true);
  setWindowTitle(QStringLiteral("Help"));
  resize(1100, 760);
  setStyleSheet(
      QStringLiteral("QDialog#help_dialog{background:#F5F5F5;border:1px solid #CAC4D0;}"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("background:white;"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(20, 12, 12, 12);
  auto* title = new QLabel(QStringLiteral("Help"), bar);
  title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;color:black;"));
  auto* close = new QPushButton(lineIcon(LineIcon::close, Qt::black), QString(), bar);
  close->setObjectName(QStringLiteral("help_close_button"));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  barRow->addWidget(title);
  barRow->addStretch(1);
  barRow->addWidget(close);
  column->addWidget(bar);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new HelpInfoLayout(std::move(scope), scroll));
  column->addWidget(scroll, 1);
}

}  // namespace quorvel

#include "quorvel/shared/widgets/empty_belt_result_widget.h"

#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"

namespace quorvel {

EmptyBeltResultWidget::EmptyBeltResultWidget(bool hideSearchMessage, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("belt_type_no_belt"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  _picture = new QLabel(this);
  _picture->setObjectName(QStringLiteral("no_result_picture"));
  _picture->setAlignment(Qt::AlignCenter);
  _picture->setPixmap(assetPixmap(QStringLiteral("assets/images/folder_search.svg"), {96, 96},
                                  devicePixelRatioF()));
  layout->addWidget(_picture);
  auto* title = new QLabel(QStringLiteral("No result found"), this);
  title->setObjectName(QStringLiteral("no_result_title"));
  title->setAlignment(Qt::AlignCenter);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title->setFont(bold);
  layout->addWidget(title);
  if (!hideSearchMessage) {
    auto* line = new QLabel(QStringLiteral("We couldn\u2019t find any search results."), this);
    line->setObjectName(QStringLiteral("no_result_message"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
  }
  _reason = new QLabel(this);
  _reason->setObjectName(QStringLiteral("no_result_reason"));
  _reason->setAlignment(Qt::AlignCenter);
  _reason->setWordWrap(true);
  _reason->hide();
  layout->addWidget(_reason);
  layout->addStretch(1);
}

void EmptyBeltResultWidget::setReason(const QString& reason) {
  _reason->setText(reason);
  _reason->setVisible(!reason.isEmpty());
}

}  // namespace quorvel

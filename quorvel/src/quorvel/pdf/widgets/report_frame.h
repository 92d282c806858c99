// What the three reports share: the fonts and pictures read from the application's assets, the
// header block (logos, orange rules, date, company and person), the title row, section bars,
// labelled fields and the footer with "Page n of N".
#pragma once

#include <QDate>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/pdf/widgets/report_layout.h"
#include "quorvel/shared/models/result.h"

namespace quorvel::report {

namespace colors {
inline const QColor orange{0xFF, 0xA5, 0x00};
inline const QColor lightGrey{0xE0, 0xE0, 0xE0};
inline const QColor darkGrey{0x61, 0x61, 0x61};
inline const QColor highlight{0xFF, 0xDD, 0xB7};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor greyBlue{0xE9, 0xEF, 0xF0};
}  // namespace colors

class ReportFrame {
 public:
  // Reads the two Roboto fonts, the two logos and the given pictures ("assets/images/..." paths)
  // under `assetsRoot`; any of them missing or unreadable fails with the asset's path.
  static Result<ReportFrame> load(const QString& assetsRoot, const QStringList& pictures);

  QFont font(qreal points, bool bold = false) const;
  QImage image(const QString& assetPath) const { return _images.value(assetPath); }

  // Logos, orange rule, date / company / person row, orange rule.
  std::vector<BlockPtr> headerBlock(const ReportSettings& settings, QDate today) const;
  BlockPtr logosRow() const;
  // The report title and the customer information (at most two lines).
  BlockPtr titleRow(const QString& title, const ReportSettings& settings) const;
  BlockPtr sectionBar(const QString& title, Qt::Alignment align) const;
  BlockPtr footer(int number, int count) const;
  BlockPtr divider() const;
  BlockPtr label(const QString& value, qreal points = 9, bool bold = false,
                 Qt::Alignment align = Qt::AlignLeft) const;

 private:
  QString _regularFamily;
  QString _boldFamily;
  QMap<QString, QImage> _images;
};

// The date as the header shows it: "Sun, Dec 13, 2026".
QString headerDate(QDate date);

}  // namespace quorvel::report

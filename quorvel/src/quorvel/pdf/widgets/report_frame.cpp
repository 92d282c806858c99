#include "quorvel/pdf/widgets/report_frame.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include "quorvel/pdf/models/report_units.h"

namespace quorvel::report {
namespace {

const QString kLeftLogo = QStringLiteral("assets/images/ardenix_logo_black.png");
const QString kRightLogo = QStringLiteral("assets/images/quorvane_company_logo_pdf.png");

Result<QByteArray> readAsset(const QString& root, const QString& path) {
  QFile file(root + QLatin1Char('/') + path);
  if (!file.open(QIODevice::ReadOnly))
    return Result<QByteArray>::fail(FailureKind::storage,
                                    "Report asset " + path.toStdString() + " cannot be read");
  return file.readAll();
}

// The application fonts stay registered once read: registering the same file again would only
// add a duplicate family.
Result<QString> fontFamily(const QString& root, const QString& path) {
  static QMutex mutex;
  static QHash<QString, QString> families;
  const QString key = root + QLatin1Char('/') + path;
  QMutexLocker lock(&mutex);
  if (const auto it = families.constFind(key); it != families.constEnd()) return *it;
  auto bytes = readAsset(root, path);
  if (!bytes) return bytes.failure();
  const int id = QFontDatabase::addApplicationFontFromData(bytes.value());
  const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (names.isEmpty())
    return Result<QString>::fail(FailureKind::storage,
                                 "Report font " + path.toStdString() + " cannot be read");
  families.insert(key, names.first());
  return names.first();
}

}  // namespace

QString headerDate(QDate date) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, "ddd, MMM d, yyyy");
}

Result<ReportFrame> ReportFrame::load(const QString& assetsRoot, const QStringList& pictures) {
  ReportFrame frame;
  auto regular = fontFamily(assetsRoot, "assets/fonts/Roboto-Regular.ttf");
  if (!regular) return regular.failure();
  auto bold = fontFamily(assetsRoot, "assets/fonts/Roboto-Medium.ttf");
  if (!bold) return bold.failure();
  frame._regularFamily = regular.value();
  frame._boldFamily = bold.value();
  QStringList all{kLeftLogo, kRightLogo};
  all += pictures;
  for (const QString& path : all) {
    auto bytes = readAsset(assetsRoot, path);
    if (!bytes) return bytes.failure();
    QImage image = QImage::fromData(bytes.value());
    if (image.isNull())
      return Result<ReportFrame>::fail(FailureKind::storage,
                                       "Report picture " + path.toStdString() + " cannot be read");
    frame._images.insert(path, image);
  }
  return frame;
}

QFont ReportFrame::font(qreal points, bool bold) const {
  QFont f(bold ? _boldFamily : _regularFamily);
  f.setPointSizeF(points);
  f.setWeight(bold ? QFont::Medium : QFont::Normal);
  // Without shaping the Latin texts keep "fl" as two letters (no ligature glyph), so the
  // document's text can be searched and copied as printed.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

BlockPtr ReportFrame::label(const QString& value, qreal points, bool bold,
                            Qt::Alignment align) const {
  return text(value, font(points, bold), Qt::black, align);
}

BlockPtr ReportFrame::logosRow() const {
  return row({{picture(image(kLeftLogo), 50, Qt::AlignLeft)},
              {picture(image(kRightLogo), 50, Qt::AlignRight)}});
}

std::vector<BlockPtr> ReportFrame::headerBlock(const ReportSettings& settings, QDate today) const {
  const BlockPtr info = row({{label(headerDate(today), 8)},
                             {label(companyLine(settings), 8, false, Qt::AlignHCenter)},
                             {label(personLine(settings), 8, false, Qt::AlignRight)}});
  return {logosRow(), rule(colors::orange, 1.5), info, rule(colors::orange, 1.5)};
}

BlockPtr ReportFrame::titleRow(const QString& title, const ReportSettings& settings) const {
  const QString customer = settings.value("customerInfo").toString();
  return row(
      {{label(title, 12, true), 1}, {text(customer, font(9), Qt::black, Qt::AlignLeft, 2), 4}}, 8,
      Qt::AlignVCenter);
}

BlockPtr ReportFrame::sectionBar(const QString& title, Qt::Alignment align) const {
  return box(label(title, 9, true, align), colors::orange, 4);
}

BlockPtr ReportFrame::divider() const {
  return rule(colors::lightGrey, 0.6);
}

BlockPtr ReportFrame::footer(int number, int count) const {
  const QString page = QStringLiteral("Page %1 of %2").arg(number).arg(count);
  return column({rule(colors::orange, 1.5), label(page, 8, false, Qt::AlignRight)}, 3);
}

}  // namespace quorvel::report

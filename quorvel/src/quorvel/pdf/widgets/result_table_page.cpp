#include "quorvel/pdf/widgets/result_table_page.h"

#include <algorithm>

#include "quorvel/pdf/models/report_number_text.h"
#include "quorvel/pdf/models/report_units.h"
#include "quorvel/pdf/widgets/report_frame.h"
#include "quorvel/shared/units.h"

namespace quorvel {
namespace {

using namespace report;
namespace num = report_numbers;

const QString kBushingMark = QStringLiteral("assets/images/belt_icon_image.png");
const QString kLifeMark = QStringLiteral("assets/images/belt_life_image.png");

const std::vector<qreal> kShares{4, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 2, 3, 2};
// Room between the texts of neighbouring columns.
constexpr qreal kColumnGap = 3;

QStringList titles(LengthUnit unit) {
  const QString u = "[" + reportUnitText(unit) + "]";
  return {"Belt Type",
          "Belt Part\nNumber",
          "Drive R\nDiameter\nor Teeth\nNumber\n" + u,
          "Drive N\nDiameter\nor Teeth\nNumber\n" + u,
          "DriveR /\nDriveN\nBushing",
          "Annual\nEnergy\nUsed",
          "Centre\nDistance\n" + u,
          "DriveN\nSpeed\n[revs/min]",
          "Actual\nService\nFactor",
          "Noise\nLevel\n[dB(A)]",
          "Belt\nSpeed\n[ft/min]",
          "Overall\nWidth\n" + u,
          "Overall\nLength\n" + u,
          "Drive\nCost\nIndex"};
}

constexpr int kPartNumberColumn = 1;

// Cells wrap only between words (after a blank, a hyphen or a slash). Every column is at least
// as wide as its longest word and, where the page allows, as its title's longest line and its
// longest part number, so those are never broken.
BlockPtr cellsRow(const std::shared_ptr<TableColumns>& columns, const QStringList& texts,
                  const QFont& font, QColor color, bool title) {
  std::vector<BlockPtr> cells;
  for (int i = 0; i < texts.size(); ++i) {
    BlockPtr cell = tokenText(texts[i], font, color, Qt::AlignHCenter);
    columns->add(std::size_t(i), cell, title || i == kPartNumberColumn);
    cells.push_back(std::move(cell));
  }
  return tableRow(columns, std::move(cells));
}

BlockPtr legend(const ReportFrame& f) {
  const auto mark = [&f](const QString& path, const QString& label) {
    return row({{picture(f.image(path), 14, Qt::AlignRight), 1},
                {text(label, f.font(10), colors::darkGrey), 6}},
               4, Qt::AlignVCenter);
  };
  return row({{mark(kBushingMark, "MPB sprockets"), 3},
              {mark(kLifeMark, "Belt life reduction expected"), 5}},
             8, Qt::AlignVCenter);
}

}  // namespace

QString ResultTablePage::costIndex(double cost, double lowest) {
  if (cost < 0 || !(lowest > 0)) return QStringLiteral("N/S");
  return num::fixed(cost / lowest, 2);
}

double ResultTablePage::lowestCost(const std::vector<ReportSolutionRow>& rows) {
  if (rows.empty()) return -1;
  std::vector<double> costs;
  for (const auto& r : rows) costs.push_back(r.driveCost);
  std::sort(costs.begin(), costs.end());
  return costs.front();
}

bool ResultTablePage::containsSpecificBushing(const ReportSolutionRow& row) {
  return row.bushing.contains(QLatin1String("MPB")) || row.bushing.contains(QLatin1String("SLB"));
}

QStringList ResultTablePage::cells(const ReportSolutionRow& r, LengthUnit unit, double lowest) {
  const bool metric = unit == LengthUnit::millimetre;
  const auto size = [&](double v) {
    return r.isFriction && !metric ? num::fixed(millimetresToInches(v), 2) : num::plain(v);
  };
  const auto length = [&](double v) {
    return metric ? num::plain(v) : num::fixed(millimetresToInches(v), 2);
  };
  return {r.beltTypeName,
          r.beltPartNumber,
          size(r.driveRDiameter),
          size(r.driveNDiameter),
          r.bushing,
          num::plain(r.annualEnergy),
          length(r.centerDistance),
          num::plain(r.driveNSpeed),
          num::plain(r.actualServiceFactor),
          r.noiseLevel == -1 ? QStringLiteral("N/A") : num::plain(r.noiseLevel),
          num::plain(r.beltSpeed),
          length(r.overallWidth),
          length(r.overallLength),
          costIndex(r.driveCost, lowest)};
}

Result<QByteArray> ResultTablePage::generatePDF(const QString& assetsRoot,
                                                const ReportSettings& settings,
                                                const std::vector<ReportSolutionRow>& rows,
                                                QDate today, int* pageCount) const {
  const double lowest = lowestCost(rows);
  auto frame = ReportFrame::load(assetsRoot, {kBushingMark, kLifeMark});
  if (!frame) return frame.failure();
  const ReportFrame& f = frame.value();
  const LengthUnit unit = ReportUnits::from(settings).length;

  const auto columns = std::make_shared<TableColumns>(kShares, kColumnGap);
  const BlockPtr titleBar = box(cellsRow(columns, titles(unit), f.font(8, true), Qt::black, true),
                                colors::orange, 3, 0, Qt::AlignTop, 1);
  const std::vector<BlockPtr> firstHeader = [&] {
    auto blocks = f.headerBlock(settings, today);
    blocks.push_back(
        row({{f.label("Result Table", 12, true), 2}, {legend(f), 3}}, 8, Qt::AlignVCenter));
    blocks.push_back(titleBar);
    return blocks;
  }();
  const std::vector<BlockPtr> laterHeader{f.logosRow(), titleBar};

  Document document;
  document.blockSpacing = 4;
  document.header = [&](int index) { return index == 0 ? firstHeader : laterHeader; };
  const QFont cellFont = f.font(8);
  for (const auto& r : rows) {
    const BlockPtr cells = cellsRow(columns, ResultTablePage::cells(r, unit, lowest), cellFont,
                                    r.isReducedLife ? colors::red : QColor(Qt::black), false);
    document.body.push_back(
        box(cells, containsSpecificBushing(r) ? colors::greyBlue : QColor(Qt::transparent), 3, 0,
            Qt::AlignTop, 1));
  }
  document.body.push_back(flexibleSpace());
  document.footer = [&f](int number, int count) { return f.footer(number, count); };
  return renderPdf(document, pageCount);
}

}  // namespace quorvel

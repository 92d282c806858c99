#include "quorvel/pdf/widgets/drive_details_page.h"

#include <cmath>

#include "quorvel/pdf/models/report_number_text.h"
#include "quorvel/pdf/models/report_units.h"
#include "quorvel/pdf/widgets/report_frame.h"
#include "quorvel/shared/units.h"

namespace quorvel {
namespace {

using namespace report;
namespace num = report_numbers;

constexpr qreal kGap = 6;
// The drawing's canvas in the painter's units. Printed three fifths of the page wide, the
// painter's smallest labels (12 units) come out at about 8 pt, as large as the notes.
constexpr QSize kCanvas(480, 270);

QString orMarker(const QString& value, const QString& marker) {
  return value.trimmed().isEmpty() ? marker : value;
}

QString orNotAvailable(double value, const QString& text) {
  return std::isnan(value) ? QStringLiteral("N/A") : text;
}

QString flangeText(double value, const ReportUnits& units) {
  return value == -1 || value == 0 ? QStringLiteral("-") : units.lengthText(value, 2);
}

class Builder {
 public:
  Builder(const ReportFrame& frame, const ReportData& data, const ReportSettings& settings)
      : _frame(frame), _data(data), _units(ReportUnits::from(settings)) {}

  // A label of one share and its value of `share` shares, then a divider.
  BlockPtr field(const QString& labelText, BlockPtr value, qreal share = 2) const {
    if (!value) return column({_frame.label(labelText), _frame.divider()}, 2);
    return column({row({{_frame.label(labelText), 1}, {value, share}}, 4), _frame.divider()}, 2);
  }
  BlockPtr field(const QString& labelText, const QString& value, qreal share = 2) const {
    return field(labelText, _frame.label(value), share);
  }

  BlockPtr tableRow(const QString& first, const QString& second) const {
    return row({{_frame.label(first)}, {_frame.label(second)}}, 4);
  }

  BlockPtr detailsColumn(const QString& title, std::vector<BlockPtr> fields) const {
    std::vector<BlockPtr> blocks{
        box(_frame.label(title, 10, true, Qt::AlignHCenter), colors::lightGrey, 3)};
    for (auto& f : fields) blocks.push_back(std::move(f));
    return column(std::move(blocks), 3);
  }

  // Ordering block: one fixed-height line per field, the value side shaded.
  BlockPtr highlighted(std::vector<std::pair<QString, QString>> fields) const {
    std::vector<BlockPtr> lines;
    for (const auto& [labelText, value] : fields) {
      lines.push_back(row(
          {{box(_frame.label(labelText, 8), Qt::transparent, 2, 16, Qt::AlignVCenter), 1},
           {box(_frame.label("\t\t" + value, 8), colors::highlight, 2, 16, Qt::AlignVCenter), 2}}));
    }
    return column(std::move(lines));
  }

  BlockPtr pulleyColumn(const QString& title, bool driver) const {
    const auto pick = [driver](const auto& pair) { return driver ? pair.item1 : pair.item2; };
    std::vector<BlockPtr> blocks;
    blocks.push_back(highlighted({
        {"Sprocket P/N:", orMarker(pick(_data.sprocketPartNumbers), "N/A")},
        {"Order SAP #:", orMarker(driver ? _data.sapNumbers.item1 : _data.sapNumbers.item2, "-")},
        {"Bushing P/N:", orMarker(pick(_data.bushingPartNumbers), "N/A")},
    }));
    blocks.push_back(rule(colors::lightGrey, 4));
    const double weight = pick(_data.pulleyWeights);
    const double width = pick(_data.pulleyWidths);
    const double size = pick(_data.pulleySizes);
    blocks.push_back(field("Shaft Size:", pick(_data.shaftSizes) + " "));
    blocks.push_back(field("Weight:", orNotAvailable(weight, _units.layoutWeightText(weight, 1))));
    blocks.push_back(field("RPM:", num::plain(pick(_data.pulleySpeeds))));
    if (_data.isFriction) {
      blocks.push_back(field("Datum Dia.:", _units.lengthText(size, 1)));
      blocks.push_back(field("Outside Dia.:", flangeText(pick(_data.flangeDiameters), _units)));
    } else {
      blocks.push_back(field("# of Teeth:", num::whole(size)));
      blocks.push_back(field("Tooth Pitch:", toothPitch()));
      blocks.push_back(field("Pitch Dia.:", _units.lengthText(pick(_data.pitchDiameters), 3)));
      blocks.push_back(field("Flange Dia.:", flangeText(pick(_data.flangeDiameters), _units)));
    }
    blocks.push_back(field("Drive Width:", orNotAvailable(width, _units.lengthText(width, 1))));
    return detailsColumn(title, std::move(blocks));
  }

  QString toothPitch() const {
    if (_units.metricLength())
      return num::plain(num::roundHalfAway(_data.toothPitch)) + " " + reportUnitText(_units.length);
    return _units.lengthText(_data.toothPitch, 2);
  }

  BlockPtr beltColumn() const {
    std::vector<BlockPtr> blocks;
    blocks.push_back(highlighted({
        {"Part Number:", orMarker(_data.beltPartNumber, "N/A")},
        {"Order SAP #:", orMarker(_data.sapNumbers.item3, "-")},
        {"Power Rating:", _units.powerText(_data.powerRating, 1)},
    }));
    blocks.push_back(rule(colors::lightGrey, 4));
    const auto heading = [this](const QString& t) {
      return box(_frame.label(t, 9, true, Qt::AlignHCenter), colors::lightGrey, 2);
    };
    blocks.push_back(
        row({{nullptr, 1}, {heading("New Installed belt"), 1}, {heading("24 Hr Run In"), 1}}, 4));
    const auto force = [this](double v) { return _units.layoutForceText(v, 1); };
    const auto hz = [](double v) { return num::fixed(v, 1) + " Hz"; };
    const QString deflection = _units.lengthText(_data.tensionDeflection, 2);
    const QString span = _units.lengthText(_data.spanLength, 1);
    blocks.push_back(field(
        "Installation Tension:",
        tableRow(force(_data.installationTension.item1), force(_data.installationTension.item2))));
    blocks.push_back(field("Tension Force:", tableRow(force(_data.tensionForce.item1),
                                                      force(_data.tensionForce.item2))));
    blocks.push_back(field("Tension Deflection:", tableRow(deflection, deflection)));
    blocks.push_back(field("Span Length:", tableRow(span, span)));
    blocks.push_back(field("Tension Frequency:", tableRow(hz(_data.tensionFrequency.item1),
                                                          hz(_data.tensionFrequency.item2))));
    return detailsColumn("Belt", std::move(blocks));
  }

  BlockPtr conditions() const {
    const BlockPtr serviceFactor =
        column({_frame.label("Required: " + num::plain(_data.requiredServiceFactor)),
                _frame.divider(), _frame.label("Actual: " + num::plain(_data.actualServiceFactor))},
               2);
    const BlockPtr left = column(
        {
            field("Power Load:", _units.powerText(_data.powerLoad, 1)),
            field("Service Factor", serviceFactor),
            field("Center Distance:", _units.lengthText(_data.centerDistance, 1)),
            field("Annual Energy Used:", num::plain(_data.annualEnergy)),
            field("Energy Cost:", num::plain(_data.energyCost) + " $/kWh"),
        },
        3);
    const BlockPtr hubLoad = column(
        {_frame.label("Installation: " + _units.layoutForceText(_data.installationHubLoad, 1)),
         _frame.divider(),
         _frame.label("Operating: " + _units.layoutForceText(_data.operatingHubLoad, 1))},
        2);
    const QString noise =
        _data.noiseLevel == -1 ? QStringLiteral("N/A") : num::whole(_data.noiseLevel);
    const BlockPtr right = column(
        {
            field("Hub Load", hubLoad, 3),
            field("Noise Level:", noise + " dB(A)", 3),
            field("Belt Speed:", num::plain(_data.beltSpeed) + " ft/min", 3),
            field("Mass:", _data.beltMass + " kg/m", 3),
        },
        3);
    return row({{left}, {right}}, 12);
  }

  // The notes at the bottom left and the drawing at the bottom right, side by side: the notes
  // never run into the drawing however many lines they have.
  BlockPtr drawing(const ReportSettings& settings) const {
    const DrivePainterInput input = DriveDetailsPage::drawingInput(_data, settings);
    const BlockPtr picture = custom(
        [](QPaintDevice*, qreal width) { return width * kCanvas.height() / kCanvas.width(); },
        [input](QPainter& painter, const QRectF& area) {
          painter.save();
          painter.translate(area.topLeft());
          painter.scale(area.width() / kCanvas.width(), area.width() / kCanvas.width());
          DrivePainter::paint(painter, QSizeF(kCanvas), input);
          painter.restore();
        });
    return row({{text(_data.notes, _frame.font(8)), 2}, {picture, 3}}, 12, Qt::AlignBottom);
  }

 private:
  const ReportFrame& _frame;
  const ReportData& _data;
  ReportUnits _units;
};

}  // namespace

Result<QByteArray> DriveDetailsPage::generatePDF(const QString& assetsRoot,
                                                 const QByteArray& drawingPng,
                                                 const ReportData& data,
                                                 const ReportSettings& settings,
                                                 QDate today) const {
  // The captured drawing is still required to be a picture, but the page draws the solution
  // itself: the design screen may show other pulleys than the chosen row.
  if (QImage::fromData(drawingPng).isNull())
    return Result<QByteArray>::fail(FailureKind::invalidInput,
                                    "The drive drawing could not be captured");
  auto frame = ReportFrame::load(assetsRoot, {});
  if (!frame) return frame.failure();
  const ReportFrame& f = frame.value();
  const Builder b(f, data, settings);

  Document document;
  document.blockSpacing = kGap;
  document.body = f.headerBlock(settings, today);
  document.body.push_back(f.titleRow("Drive Layout", settings));
  document.body.push_back(f.sectionBar("Drive Conditions", Qt::AlignHCenter));
  document.body.push_back(b.conditions());
  document.body.push_back(f.sectionBar(data.categoryName + " ", Qt::AlignHCenter));
  document.body.push_back(row(
      {{b.pulleyColumn("DriveR", true)}, {b.beltColumn()}, {b.pulleyColumn("DriveN", false)}}, 8));
  document.body.push_back(b.drawing(settings));
  document.footer = [&f](int number, int count) { return f.footer(number, count); };
  return renderPdf(document);
}

DrivePainterInput DriveDetailsPage::drawingInput(const ReportData& data,
                                                 const ReportSettings& settings) {
  DrivePainterInput input;
  input.driveRSpeed = data.pulleySpeeds.item1;
  input.driveNSpeed = data.pulleySpeeds.item2;
  const auto& diameters = data.isFriction ? data.pulleySizes : data.pitchDiameters;
  input.geometry.driveRDiameter = diameters.item1;
  input.geometry.driveNDiameter = diameters.item2;
  // In the page's length unit, rounded as the page prints it.
  const LengthUnit unit = ReportUnits::from(settings).length;
  const double distance = fromMillimetres(unit, data.centerDistance);
  input.geometry.centerDistance = std::round(distance * 10) / 10;
  input.geometry.centerDistanceUnit = unit;
  input.geometry.isDriveNAdjustable = data.isDriveNAdjustable;
  input.geometry.imageScaleFactor = 1;
  return input;
}

}  // namespace quorvel

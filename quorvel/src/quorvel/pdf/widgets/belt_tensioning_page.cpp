#include "quorvel/pdf/widgets/belt_tensioning_page.h"

#include "quorvel/pdf/models/report_number_text.h"
#include "quorvel/pdf/models/report_units.h"
#include "quorvel/pdf/widgets/report_frame.h"

namespace quorvel {
namespace {

using namespace report;
namespace num = report_numbers;

const QString kTensioning = QStringLiteral("assets/images/belt_tensioning_image.png");
const QString kPen = QStringLiteral("assets/images/pen_deflection_image.png");
const QString kLaser = QStringLiteral("assets/images/laser_alignment_image.png");
const QString kMeter = QStringLiteral("assets/images/pellvane_frequency_image.png");

const char* const kNote =
    "Note: Run in tension is minimum tension for optimal performance.\n"
    "Belt tension below this value will decrease belt life or cause premature belt failure.\n"
    "Ardenix recommends run in tension to be check at 24 Hr Run In.\n"
    "Please call Ardenix applications group if questions.";

BlockPtr field(const ReportFrame& f, const QString& label, const QString& first,
               const QString& second) {
  return column(
      {row({{f.label(label), 4}, {f.label(first), 2}, {f.label(second), 2}}, 4), f.divider()}, 2);
}

BlockPtr tensionTable(const ReportFrame& f, const ReportData& d, const ReportUnits& u) {
  const auto force = [&u](double v) { return u.tensioningForceText(v, 1); };
  const auto hz = [](double v) { return num::fixed(v, 1) + " Hz"; };
  const QString deflection = u.lengthText(d.tensionDeflection, 2);
  const QString span = u.lengthText(d.spanLength, 1);
  const BlockPtr heading = box(row({{nullptr, 4},
                                    {f.label("New Installed", 9, true), 2},
                                    {f.label("24 Hr Run In*", 9, true), 2}},
                                   4),
                               colors::lightGrey, 3);
  return column(
      {heading,
       field(f, "Installation Strand Tension", force(d.installationTension.item1),
             force(d.installationTension.item2)),
       field(f, "Tensioning Force (F):", force(d.tensionForce.item1), force(d.tensionForce.item2)),
       field(f, "Tensioning Deflection (q):", deflection, deflection),
       field(f, "Span Length (L):", span, span),
       field(f, "Tensioning Frequency:", hz(d.tensionFrequency.item1),
             hz(d.tensionFrequency.item2))},
      3);
}

BlockPtr installationNotes(const ReportFrame& f, const ReportData& d, const ReportUnits& u) {
  const auto note = [&f](const QString& t) { return f.label(t, 9, false, Qt::AlignRight); };
  return column({note("Center Distance Reduction for installation " +
                      u.lengthText(d.centerDistanceAllowances.item2, 2) + "."),
                 note("Center Distance increase for take-up " +
                      u.lengthText(d.centerDistanceAllowances.item1, 2) + "."),
                 note("Drive must be properly aligned to give intended service life."),
                 note("This is not a drawing of the drive layout.")},
                4);
}

BlockPtr tool(const ReportFrame& f, const QString& picturePath, const QString& caption,
              Qt::Alignment align) {
  return column({picture(f.image(picturePath), 90, align), f.label(caption, 9, true, align)}, 4);
}

}  // namespace

Result<QByteArray> BeltTensioningPage::generatePDF(const QString& assetsRoot,
                                                   const ReportData& data,
                                                   const ReportSettings& settings,
                                                   QDate today) const {
  auto frame = ReportFrame::load(assetsRoot, {kTensioning, kPen, kLaser, kMeter});
  if (!frame) return frame.failure();
  const ReportFrame& f = frame.value();
  const ReportUnits units = ReportUnits::from(settings);

  Document document;
  document.blockSpacing = 6;
  document.body = f.headerBlock(settings, today);
  document.body.push_back(f.titleRow("Belt Tensioning", settings));
  document.body.push_back(f.sectionBar("Installation Parameters", Qt::AlignLeft));
  document.body.push_back(
      row({{tensionTable(f, data, units)}, {installationNotes(f, data, units)}}, 12));
  document.body.push_back(gap(18));
  document.body.push_back(picture(f.image(kTensioning), 220));
  document.body.push_back(flexibleSpace());
  document.body.push_back(
      row({{tool(f, kPen, "Pencil Deflection\nGauge: 40100017", Qt::AlignLeft)},
           {tool(f, kLaser, "Laser Alignment\nTool: 40100025", Qt::AlignHCenter)},
           {tool(f, kMeter, "Pellvane Frequency\nMeter: 40100033", Qt::AlignRight)}}));
  document.body.push_back(f.label(kNote, 9));
  document.footer = [&f](int number, int count) { return f.footer(number, count); };
  return renderPdf(document);
}

}  // namespace quorvel

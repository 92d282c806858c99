// The drive layout report of one solution: drive conditions, the DriveR / Belt / DriveN
// columns, the notes and the drawing of that solution.
#pragma once

#include <QByteArray>
#include <QDate>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/shared/models/result.h"
#include "quorvel/shared/widgets/drive_painter.h"

namespace quorvel {

class DriveDetailsPage {
 public:
  // `assetsRoot` holds "assets/fonts" and "assets/images". Fails when an asset or the drawing
  // cannot be read, never with a partial document.
  Result<QByteArray> generatePDF(const QString& assetsRoot, const QByteArray& drawingPng,
                                 const ReportData& data, const ReportSettings& settings,
                                 QDate today) const;

  // What the page's drawing shows, by the design screen's painter: the solution's pulleys
  // (pitch diameters, or datum diameters of a V-belt drive), speeds and centre distance.
  static DrivePainterInput drawingInput(const ReportData& data, const ReportSettings& settings);
};

}  // namespace quorvel

// The drive layout report of one solution: drive conditions, the DriveR / Belt / DriveN
// columns and the drive drawing with the notes.
#pragma once

#include <QByteArray>
#include <QDate>

#include "pdf/models/report_data.h"
#include "shared/models/result.h"

namespace quorvel {

class DriveDetailsPage {
 public:
  // `assetsRoot` holds "assets/fonts" and "assets/images". Fails when an asset or the drawing
  // cannot be read, never with a partial document.
  Result<QByteArray> generatePDF(const QString& assetsRoot, const QByteArray& drawingPng,
                                 const ReportData& data, const ReportSettings& settings,
                                 QDate today) const;
};

}  // namespace quorvel

// Shared fixtures of the report tests: report data of a synchronous and a friction drive, unit
// settings, and poppler's text and picture views of a PDF document.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "quorvel/pdf/models/report_data.h"

namespace quorvel::test {

QString assetsRoot();  // the folder holding the built "assets/"

ReportData synchronousData();
ReportData frictionData();
ReportSettings metricSettings();
ReportSettings imperialSettings();  // "Inch", "Hp", "Lbs"
QByteArray drawingPng();

ReportSolutionRow solutionRow(int index, double cost);

// One text per page, from pdftotext -layout.
QStringList pdfPages(const QByteArray& pdf);
// Page `page` (1-based) drawn by pdftoppm at `dpi`.
QImage pdfPicture(const QByteArray& pdf, int page, int dpi);
// The top of the first word `word` on page `page` in points (pdftotext -bbox), or -1.
double wordTop(const QByteArray& pdf, int page, const QString& word);
// Every word of page `page` with its box in points (pdftotext -bbox).
struct WordBox {
  QString text;
  QRectF box;
};
std::vector<WordBox> wordBoxes(const QByteArray& pdf, int page);

// Compares with the committed reference picture of that name (QV_UPDATE_REPORT_REFERENCES=1
// rewrites it); fails when the mean channel difference or the share of differing pixels is
// above a small tolerance.
void expectMatchesReference(const QImage& image, const QString& name);

}  // namespace quorvel::test

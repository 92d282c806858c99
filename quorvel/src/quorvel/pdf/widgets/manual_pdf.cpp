#include "quorvel/pdf/widgets/manual_pdf.h"

#include <QStringList>

#include "quorvel/pdf/widgets/report_frame.h"

namespace quorvel {

Result<QByteArray> manualPdf(const QString& assetsRoot, const QString& source) {
  auto frame = report::ReportFrame::load(assetsRoot, {});
  if (!frame) return frame.failure();
  const report::ReportFrame& f = frame.value();
  std::vector<report::BlockPtr> body;
  QString paragraph;
  const auto flush = [&] {
    if (paragraph.isEmpty()) return;
    body.push_back(report::text(paragraph, f.font(10), Qt::black));
    body.push_back(report::gap(6));
    paragraph.clear();
  };
  for (const QString& raw : source.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) {
      flush();
    } else if (line.startsWith(QStringLiteral("## "))) {
      flush();
      body.push_back(report::gap(6));
      body.push_back(report::text(line.mid(3), f.font(12, true), report::colors::darkGrey));
      body.push_back(report::gap(4));
    } else if (line.startsWith(QStringLiteral("# "))) {
      flush();
      body.push_back(report::text(line.mid(2), f.font(16, true), Qt::black));
      body.push_back(report::rule(report::colors::orange, 2));
      body.push_back(report::gap(10));
    } else if (line.startsWith(QStringLiteral("- "))) {
      flush();
      body.push_back(report::row({{report::text(QStringLiteral("\u2022"), f.font(10)), 0.04},
                                  {report::text(line.mid(2), f.font(10)), 0.96}}));
      body.push_back(report::gap(3));
    } else {
      if (!paragraph.isEmpty()) paragraph += QLatin1Char(' ');
      paragraph += line;
    }
  }
  flush();
  if (body.empty())
    return Result<QByteArray>::fail(FailureKind::invalidInput, "the manual is empty");

  report::Document document;
  document.header = [&f](int) {
    return std::vector<report::BlockPtr>{f.logosRow(), report::rule(report::colors::orange, 2),
                                         report::gap(12)};
  };
  document.body = std::move(body);
  document.footer = [&f](int number, int count) { return f.footer(number, count); };
  return report::renderPdf(document);
}

}  // namespace quorvel

#include "quorvel/pdf/models/report_units.h"

#include "quorvel/pdf/models/report_number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

namespace {
QString joined(const QString& number, const QString& unit) {
  return number + QLatin1Char(' ') + unit;
}
}  // namespace

QString reportUnitText(LengthUnit unit) {
  return QString::fromLatin1(resultText(unit).data());
}

QString reportUnitText(PowerUnit unit) {
  return QString::fromLatin1(unitText(unit).data());
}

QString settingText(const ReportSettings& settings, const QString& key) {
  const auto it = settings.constFind(key);
  if (it == settings.constEnd()) return {};
  return it->toString().trimmed();
}

ReportUnits ReportUnits::from(const ReportSettings& settings) {
  ReportUnits units;
  const QString dimension = settingText(settings, "dimension");
  if (auto unit = lengthUnitFromResultText(dimension.toStdString())) units.length = *unit;
  const QString power = settingText(settings, "power");
  if (auto unit = powerUnitFromText(power.toStdString())) units.power = *unit;
  if (const QString f = settingText(settings, "force"); !f.isEmpty()) units.force = f;
  return units;
}

QString ReportUnits::lengthText(double mm, int decimals) const {
  return joined(report_numbers::fixed(fromMillimetres(length, mm), decimals),
                reportUnitText(length));
}

QString ReportUnits::powerText(double kw, int decimals) const {
  return joined(report_numbers::fixed(fromKilowatts(power, kw), decimals), reportUnitText(power));
}

QString ReportUnits::layoutForceText(double newtons, int decimals) const {
  const double value = force == QLatin1String("N") ? newtons : newtons / 0.45359237 / 9.81;
  return joined(report_numbers::fixed(value, decimals), force);
}

QString ReportUnits::layoutWeightText(double kg, int decimals) const {
  if (force == QLatin1String("N")) return joined(report_numbers::fixed(kg, decimals), "kg");
  return joined(report_numbers::fixed(kg * 2.20462, decimals), force);
}

QString ReportUnits::tensioningForceText(double newtons, int decimals) const {
  const double value = force == QLatin1String("N") ? newtons : newtons * 0.224809;
  return joined(report_numbers::fixed(value, decimals), force);
}

QString companyLine(const ReportSettings& settings) {
  const QString company = settingText(settings, "company");
  const QString designation = settingText(settings, "designation");
  if (!company.isEmpty() && !designation.isEmpty()) return company + " | " + designation;
  return company.isEmpty() ? designation : company;
}

QString personLine(const ReportSettings& settings) {
  return settingText(settings, "firstName") + QLatin1Char(' ') + settingText(settings, "lastname");
}

}  // namespace quorvel

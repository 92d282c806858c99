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

QString reportUnitText(ForceUnit unit) {
  return QString::fromLatin1(resultText(unit).data());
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
  const QString force = settingText(settings, "force");
  if (auto unit = forceUnitFromResultText(force.toStdString())) units.force = *unit;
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
  return joined(report_numbers::fixed(fromNewtonsByKgf(force, newtons), decimals),
                reportUnitText(force));
}

QString ReportUnits::layoutWeightText(double kg, int decimals) const {
  // Pounds share the force's text; kilograms have their own.
  return joined(report_numbers::fixed(fromKilograms(force, kg), decimals),
                force == ForceUnit::newton ? QStringLiteral("kg") : reportUnitText(force));
}

QString ReportUnits::tensioningForceText(double newtons, int decimals) const {
  return joined(report_numbers::fixed(fromNewtons(force, newtons), decimals),
                reportUnitText(force));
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

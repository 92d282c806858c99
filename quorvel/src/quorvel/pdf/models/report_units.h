// The reports' unit choices and value texts: a value converted to the chosen unit, rounded to
// the stated decimals and joined to its unit text by one blank.
#pragma once

#include <QString>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/shared/units.h"

namespace quorvel {

// The settings' texts of the units: "mm" / "Inch", "kW" / "Hp" and "N" / "Lbs".
QString reportUnitText(LengthUnit unit);
QString reportUnitText(PowerUnit unit);
QString reportUnitText(ForceUnit unit);

struct ReportUnits {
  LengthUnit length = LengthUnit::millimetre;
  PowerUnit power = PowerUnit::kilowatt;
  ForceUnit force = ForceUnit::newton;

  // Missing entries keep the metric defaults, and so do texts that name no unit (the settings are
  // written from the units' types, so none is expected).
  static ReportUnits from(const ReportSettings& settings);

  bool metricLength() const { return length == LengthUnit::millimetre; }

  QString lengthText(double mm, int decimals) const;
  QString powerText(double kw, int decimals) const;
  // The layout page's force and weight conversions (kilogram-force based).
  QString layoutForceText(double newtons, int decimals) const;
  QString layoutWeightText(double kg, int decimals) const;
  // The tensioning page's force conversion (newtons to pounds-force).
  QString tensioningForceText(double newtons, int decimals) const;
};

// A settings entry of any type as trimmed text; empty when missing.
QString settingText(const ReportSettings& settings, const QString& key);

// The middle text of the header: company and designation joined by " | " when both are set.
QString companyLine(const ReportSettings& settings);
QString personLine(const ReportSettings& settings);

}  // namespace quorvel

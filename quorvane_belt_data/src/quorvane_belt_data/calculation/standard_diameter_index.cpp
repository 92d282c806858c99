#include "quorvane_belt_data/calculation/standard_diameter_index.h"

#include <cmath>
#include <vector>

#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/calculation/section_figures.h"

namespace quorvane::StandardDiameterIndex {

namespace {

struct Column {
  std::vector<double> diameters;  // the section's rows in file order
  // The synchronous lines let a row or a bound that is not a number pass a new design's bounds.
  bool lenient = false;
};

Column readColumn(const BeltDriveType& type, const BaseBeltData& catalogue) {
  auto read = [&](auto line) {
    Column column;
    column.lenient = ProductLines::isSynchronousAccessor<decltype(line)>;
    // The section's rows in file order, read at load as standardDiameter reads them.
    if (const CatalogueIndex::Section* section = catalogue.index().section(type.shortName)) {
      column.diameters = decltype(line)::standardDiameters(*section);
    }
    return column;
  };
  // The fallback type reads its rows as a V-belt.
  if (ProductLines::of(type) == ProductLine::none) return read(DravikData{});
  return visitProductLine(type, Column{}, read);
}

// Read once per engine run: a run asks for both ends of both pulleys.
Column columnOf(const BeltDriveType& type, const BaseBeltData& catalogue) {
  return SectionFigures::of<Column>(catalogue, type, [&] { return readColumn(type, catalogue); });
}

bool unreadable(const Column& column, double diameter, double bound) {
  return column.lenient && (std::isnan(diameter) || std::isnan(bound));
}

}  // namespace

int first(const BeltDriveType& type, const BaseBeltData& catalogue, bool newDesign,
          double minDiameter) {
  const Column column = columnOf(type, catalogue);
  const int count = static_cast<int>(column.diameters.size());
  for (int i = 0; i < count; ++i) {
    const double d = column.diameters[static_cast<std::size_t>(i)];
    if (newDesign ? d >= minDiameter || unreadable(column, d, minDiameter)
                  : std::fabs(d - minDiameter) < 1) {
      return i;
    }
  }
  return newDesign ? count : 0;
}

int last(const BeltDriveType& type, const BaseBeltData& catalogue, bool newDesign,
         double maxDiameter) {
  const Column column = columnOf(type, catalogue);
  const int count = static_cast<int>(column.diameters.size());
  if (newDesign && maxDiameter == 0) return count - 1;
  for (int i = count - 1; i >= 0; --i) {
    const double d = column.diameters[static_cast<std::size_t>(i)];
    if (newDesign ? d <= maxDiameter || unreadable(column, d, maxDiameter)
                  : std::fabs(d - maxDiameter) < 1) {
      return i;
    }
  }
  return newDesign ? -1 : 0;
}

}  // namespace quorvane::StandardDiameterIndex

#include "quorvane_belt_data/models/arc_xy.h"

#include <vector>

#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

std::string ArcXY::toString() const {
  auto flag = [](bool v) { return v ? "true" : "false"; };
  return std::string("ArcXY(visible: ") + flag(visible) + ", collision: " + flag(collision) +
         ", length: " + formatDouble(length) + ", e: " + formatDouble(e) +
         ", a: " + formatDouble(a) + ", b: " + formatDouble(b) + ", z: " + formatDouble(z) +
         ", angle: " + formatDouble(angle) + ", prev: " + prev.toString() +
         ", curr: " + curr.toString() + ")";
}

}  // namespace quorvane

namespace quorvane {

using namespace drive_geometry;

void ArcXY::validateArc(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                        int i) {
  if (!visible) return;
  validateArc(drive, diameterDifferential(type, data), i);
}

void ArcXY::validateArc(BeltDriveXY& drive, double differential, int i) {
  if (!visible) return;
  collision = false;
  const std::vector<PulleyXY>& pulleys = drive.pulleys;
  const int n = static_cast<int>(pulleys.size());
  const int prev = prevIndex(i, n);
  const Point centre = *pulleys[i].origin;
  const double radius = (pulleys[i].diameter + differential) / 2;

  // The two spans that touch this pulley are skipped.
  for (int j = 0; j < n; ++j) {
    if (j == i || j == prev || !pulleys[j].span->visible) continue;
    const SpanXY& span = *pulleys[j].span;
    const Point a = sub(span.next, span.curr);
    const Point w = sub(centre, span.curr);
    const double k = (w.x * a.y - w.y * a.x) / (a.x * a.x + a.y * a.y);
    const Point p{a.y * k, -a.x * k};
    if (magnitude(p) - radius < 0) {
      const double s = (w.x * p.y - w.y * p.x) / (a.x * p.y - a.y * p.x);
      if (s > 0 && s < 1) {
        collision = true;
        return;
      }
    }
  }
}

}  // namespace quorvane

#include "quorvane_belt_data/models/span_xy.h"

#include <vector>

#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

std::string SpanXY::toString() const {
  auto flag = [](bool v) { return v ? "true" : "false"; };
  return std::string("SpanXY(visible: ") + flag(visible) + ", collision: " + flag(collision) +
         ", length: " + formatDouble(length) + ", curr: " + curr.toString() +
         ", next: " + next.toString() + ", t: " + formatDouble(t) + ", c: " + formatDouble(c) +
         ", un: " + formatDouble(un) + ", nn: " + formatDouble(nn) + ", q: " + formatDouble(q) +
         ", uf: " + formatDouble(uf) + ", nf: " + formatDouble(nf) + ")";
}

}  // namespace quorvane

namespace quorvane {

using namespace drive_geometry;

void SpanXY::validateSpan(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                          int i) {
  if (!visible) return;
  validateSpan(drive, diameterDifferential(type, data), i);
}

void SpanXY::validateSpan(BeltDriveXY& drive, double differential, int i) {
  if (!visible) return;
  collision = false;
  const std::vector<PulleyXY>& pulleys = drive.pulleys;
  const int n = static_cast<int>(pulleys.size());
  const Point a = sub(next, curr);

  // Crossing another visible span.
  for (int j = 0; j < n; ++j) {
    if (j == i || !pulleys[j].span->visible) continue;
    const SpanXY& other = *pulleys[j].span;
    const Point w = sub(other.curr, curr);
    const Point b = sub(other.next, other.curr);
    const double f = b.x * a.y - b.y * a.x;
    if (f == 0) continue;  // parallel
    const double g = (a.x * w.y - a.y * w.x) / f;
    const double h = (w.y * b.x - w.x * b.y) / f;
    if (g > 0 && g < 1 && h > 0 && h < 1) {
      collision = true;
      break;
    }
  }

  // Passing through a third pulley.
  const double dd = differential;
  const int nextIdx = nextIndex(i, n);
  for (int j = 0; j < n; ++j) {
    if (j == i || j == nextIdx) continue;
    const Point w = sub(*pulleys[j].origin, curr);
    const double k = (w.x * a.y - w.y * a.x) / (a.x * a.x + a.y * a.y);
    const Point p{a.y * k, -a.x * k};
    if (magnitude(p) - (pulleys[j].diameter + dd) / 2 < 0) {
      const double s = (w.x * p.y - w.y * p.x) / (a.x * p.y - a.y * p.x);
      if (s > 0 && s < 1) {
        collision = true;
        return;
      }
    }
  }
}

}  // namespace quorvane

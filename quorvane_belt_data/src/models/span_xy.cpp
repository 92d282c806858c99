/*
 * Formats a span record as text, with flags as true or false, numbers through formatDouble, and
 * the curr and next points through their own toString.
 */
#include "models/span_xy.h"

#include "util/number_text.h"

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

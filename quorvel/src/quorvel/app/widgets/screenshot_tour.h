// The screenshot tour (tools/screenshot-tour): when QV_SCREENSHOT_TOUR_DIR is set, the running
// application walks a user's road by itself (clicks and typing on widgets found by objectName)
// against the local services and saves one PNG per screen and dialog into that folder, then
// closes the window. QV_TOUR_EMAIL and QV_TOUR_PASSWORD name a verified account of the service
// emulator. Progress lines start with "tour:" on stdout; the last one is "tour: done" or
// "tour: stopped at ...". Without the variable it does nothing: a development tool, never part
// of normal use.
#pragma once

#include <QWidget>

namespace quorvel {

void installScreenshotTour(QWidget* root);

}  // namespace quorvel

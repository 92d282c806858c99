// A probe for tests and the start-up benchmark: when QV_FIRST_FRAME_FILE is set, the first
// frame that shows the routed application (or the start-up failure) is saved there as a PNG and
// the line "first-frame" is printed on stdout; with QV_CLOSE_AFTER_FIRST_FRAME=1 the window is
// then closed, and with QV_CLOSE_AFTER_FIRST_FRAME=stdin it is closed once standard input ends
// (what a test does beside the window first is then its own). With QV_CLOSE_AT_FIRST_PAINT=1 the
// window is instead closed right after its first paint, while the application is still starting,
// and "closing" is printed. Without the variables it does nothing.
#pragma once

#include <QWidget>

namespace quorvel {

void installFirstFrameProbe(QWidget* root);

}  // namespace quorvel

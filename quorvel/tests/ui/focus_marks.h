// Whether a control's focus mark can be seen: the window is grabbed round the control without and
// with the focus, and the pixels whose colour changed by a contrast ratio of 3:1 or more and
// stands out by as much from the background next to the control (the least a user can tell) are
// counted. A text caret alone is not enough: the
// mark must run along at least half the control's outline.
#pragma once

#include <functional>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/wait_until.h"

namespace quorvel::testing {

inline double relativeLuminance(QRgb rgb) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

inline double contrastRatio(QRgb a, QRgb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct FocusMarkLook {
  int strongPixels = 0;  // changed by 3:1 or more
  int needed = 0;        // half the control's outline
  QString picture;       // the focused grab, where it was saved
  bool visible() const { return strongPixels >= needed; }
};

// Where the focus-mark pictures go for a look: $QV_FOCUS_GRAB_DIR, else /tmp/uilook.
inline QString focusMarkFolder() {
  const QString folder = qEnvironmentVariableIsSet("QV_FOCUS_GRAB_DIR")
                             ? qEnvironmentVariable("QV_FOCUS_GRAB_DIR")
                             : QDir::tempPath() + QStringLiteral("/uilook");
  QDir().mkpath(folder);
  return folder;
}

// Grabs `control`'s place in its window (with a margin for marks drawn round it) before and after
// `giveFocus`, which must leave the focus in the control; saves both pictures as `name`.
inline FocusMarkLook lookAtFocusMark(QWidget* control, const QString& name,
                                     const std::function<void()>& giveFocus) {
  QWidget* window = control->window();
  const QRect area = QRect(control->mapTo(window, QPoint(0, 0)), control->size())
                         .adjusted(-4, -4, 4, 4)
                         .intersected(window->rect());
  auto grab = [&] {
    drainEvents();
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = grab();
  giveFocus();
  const QImage after = grab();
  FocusMarkLook look;
  look.needed = control->width() + control->height();
  // The background next to the control: the margin's corner.
  const QRgb background = before.pixel(0, 0);
  for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
    for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
      const QRgb now = after.pixel(x, y);
      if (contrastRatio(before.pixel(x, y), now) >= 3.0 && contrastRatio(background, now) >= 3.0) {
        ++look.strongPixels;
      }
    }
  }
  const QString folder = focusMarkFolder();
  auto enlarged = [](const QImage& image) {
    return image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  };
  enlarged(before).save(folder + "/" + name + "_unfocused.png");
  look.picture = folder + "/" + name + "_focused.png";
  enlarged(after).save(look.picture);
  return look;
}

}  // namespace quorvel::testing

#include "quorvel/shared/widgets/rounded_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace quorvel {

namespace {

std::optional<RoundedWindowMode>& modeForTesting() {
  static std::optional<RoundedWindowMode> mode;
  return mode;
}

QRegion roundedRegion(const QRect& rect, int radius) {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), radius, radius);
  return QRegion(path.toFillPolygon().toPolygon());
}

// Keeps the window's shape the card's as the window changes size.
class RoundedShape : public QObject {
 public:
  RoundedShape(QWidget* window, int radius) : QObject(window), _radius(radius) {
    setObjectName(QStringLiteral("rounded_window_shape"));
    window->installEventFilter(this);
    window->setMask(roundedRegion(window->rect(), _radius));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* window = static_cast<QWidget*>(watched);
      window->setMask(roundedRegion(window->rect(), _radius));
    }
    return false;
  }

 private:
  int _radius;
};

}  // namespace

RoundedWindowMode roundedWindowMode() {
  if (modeForTesting()) return *modeForTesting();
  return QGuiApplication::platformName() == QLatin1String("xcb") ? RoundedWindowMode::shaped
                                                                 : RoundedWindowMode::seeThrough;
}

void setRoundedWindowModeForTesting(std::optional<RoundedWindowMode> mode) {
  modeForTesting() = mode;
}

void makeRoundedWindow(QWidget* window, int radius, const QColor& fill) {
  if (roundedWindowMode() == RoundedWindowMode::seeThrough) {
    window->setAttribute(Qt::WA_TranslucentBackground);
    return;
  }
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  // What the card's curve leaves inside the shape is the card's own colour.
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, fill);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  if (!window->findChild<QObject*>(QStringLiteral("rounded_window_shape"),
                                   Qt::FindDirectChildrenOnly)) {
    new RoundedShape(window, radius);
  }
}

}  // namespace quorvel

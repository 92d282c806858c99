#include "quorvel/shared/widgets/widget_filter.h"

namespace quorvel {

WidgetFilter::WidgetFilter(QWidget* widget) : _widget(widget) {
  widget->installEventFilter(this);
}

WidgetFilter::~WidgetFilter() {
  if (_widget) _widget->removeEventFilter(this);
}

bool WidgetFilter::eventFilter(QObject* watched, QEvent* event) {
  return _widget && watched == _widget && widgetEvent(event);
}

}  // namespace quorvel

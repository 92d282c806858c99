// An event filter made for one widget. Qt goes on delivering events to a widget while it is
// being destroyed (the focus and the pointer leave it, it hides) after its own class's part, and
// the parts of its Qt bases above QWidget, are gone; a filter that then calls into the widget
// acts on a half-destroyed object, and nothing about the widget tells the filter so. A widget
// filter is therefore never left to be deleted with the widget, as a child: it has no parent,
// and its owner keeps it in a member (std::unique_ptr). The owner is the widget itself, or the
// widget that made the watched one as its part and keeps it to its own end; C++ destroys the
// owner's members before the owner's base parts and before Qt deletes its children, so the filter
// takes itself off the widget before any part of the widget goes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvel {

class WidgetFilter : public QObject {
 public:
  ~WidgetFilter() override;
  WidgetFilter(const WidgetFilter&) = delete;
  WidgetFilter& operator=(const WidgetFilter&) = delete;

 protected:
  explicit WidgetFilter(QWidget* widget);

  QWidget* widget() const { return _widget; }
  // `event` on its way to the widget; true stops it there.
  virtual bool widgetEvent(QEvent* event) = 0;

 private:
  bool eventFilter(QObject* watched, QEvent* event) final;

  QPointer<QWidget> _widget;
};

}  // namespace quorvel

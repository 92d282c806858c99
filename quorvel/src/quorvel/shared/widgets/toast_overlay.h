#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

class ToastOverlay;

// Identifies the overlay toasts go into; the overlay built with it registers itself.
class ToastOverlayKey {
 public:
  ToastOverlay* currentState() const { return _overlay; }

 private:
  friend class ToastOverlay;
  QPointer<ToastOverlay> _overlay;
};

// Marks `header` as part of a page's header: toasts stay below it, so its buttons stay usable.
void markToastHeader(QWidget* header);

// Shows `child` (the application below it) and holds the toasts on top of it.
class ToastOverlay : public QWidget {
  Q_OBJECT

 public:
  ToastOverlay(QWidget* child, ToastOverlayKey& overlayKey, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  // Puts `entry` on top of everything else in the overlay.
  void insert(QWidget* entry);
  // Where the toasts' top-right corner area begins: under the lowest header shown on the page
  // (marked with markToastHeader), or at the top when the page has none.
  int headerBottom() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _child;
};

}  // namespace quorvel

#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace quorvel {

class LoaderManager;

// The busy overlay: black at 40 % over the whole host with a spinning indicator in the
// middle; it swallows mouse and keyboard input while shown.
class BusyOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit BusyOverlay(QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation _spin;
};

// Wraps the application (`child`) and owns the busy overlay above it.
class BusyOverlayHost : public QWidget {
  Q_OBJECT

 public:
  explicit BusyOverlayHost(QWidget* child, QWidget* parent = nullptr);

  void showOverlay();
  void hideOverlay();
  bool isOverlayShown() const { return _overlay->isVisible(); }
  BusyOverlay* overlay() const { return _overlay; }

  // Lets `manager` show and hide this host's overlay.
  void attachTo(LoaderManager& manager);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _child;
  BusyOverlay* _overlay;
};

}  // namespace quorvel

#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QPushButton>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

// A text button showing an icon, a gap and a label on one centred row.
class CustomIconedButton : public QPushButton {
  Q_OBJECT

 public:
  struct Options {
    QIcon icon{};
    QString label{};
    std::optional<QColor> backgroundColor{};  // the page background when none
    std::optional<QColor> textColor{};        // black when none
    std::optional<QColor> borderColor{};      // the grey border colour when none
    bool showBorder = false;
  };

  explicit CustomIconedButton(Options options, QWidget* parent = nullptr);

  void setOnPressed(std::function<void()> onPressed);
  // The keyboard brought the focus here: the ring is drawn.
  bool showsFocusRing() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Enter presses the button as Space does; the ring of keyboard focus (focus_ring.h).
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyStyle();

  std::unique_ptr<KeyboardFocusMark> _mark;
  Options _options;
  std::function<void()> _onPressed;
};

}  // namespace quorvel

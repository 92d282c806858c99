#pragma once

#include <functional>

#include <QPushButton>

namespace quorvel {

// A transparent button with a pill-shaped outline: grey when `isEnabled`, the lighter disabled
// outline otherwise. Inert without an `onPressed`.
class CustomOutlinedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CustomOutlinedButton(const QString& text, QWidget* parent = nullptr);

  void setOnPressed(std::function<void()> onPressed);
  void setIsEnabled(bool isEnabled);
  QColor outlineColor() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyStyle();

  std::function<void()> _onPressed;
  bool _isEnabled = true;
};

}  // namespace quorvel

#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QPushButton>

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

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyStyle();

  Options _options;
  std::function<void()> _onPressed;
};

}  // namespace quorvel

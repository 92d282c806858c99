// The head of one belt family panel: title, guide link (an information icon below 1200 logical
// pixels of window width) and the family-wide select-all button.
#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace quorvel {

class CustomLinkButton;

class BeltTypeHeader : public QWidget {
 public:
  static constexpr int kWideWindow = 1200;

  struct Params {
    QString title;
    QString tutorialText;
    std::function<void()> onTutorialTap;
    QString buttonText;
    std::function<void()> onButtonTap;
    bool isAllSelected = false;
    QColor buttonTextColor;
    bool showSelectAllButton = true;
  };

  explicit BeltTypeHeader(Params params, QWidget* parent = nullptr);

  // Shows the family-wide button for what is ticked now, in place: the button keeps the pointer
  // and the keyboard's focus.
  void setSelection(const QString& buttonText, bool isAllSelected, const QColor& buttonTextColor);

  // Shows the link or the icon for a window of `width`.
  void applyWindowWidth(int width);
  bool showsTutorialLink() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void styleButton();

  Params _params;
  CustomLinkButton* _tutorialLink;
  QToolButton* _tutorialIcon;
  QPushButton* _button = nullptr;
};

}  // namespace quorvel

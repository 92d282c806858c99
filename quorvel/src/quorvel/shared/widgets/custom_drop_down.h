#pragma once

#include <functional>
#include <optional>

#include <QComboBox>
#include <QMargins>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "quorvel/shared/widgets/focus_ring.h"

namespace quorvel {

// A unit drop-down in an outlined frame with a floating label; its menu runs under the light
// theme. Entries are valued by their text and labelled by `getLocalisedText`.
class CustomDropDown : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString label{};
    QStringList items{};
    QString value{};
    std::optional<QMargins> contentPadding{};  // 12 left, 12 top, 16 right, 8 bottom when none
  };

  explicit CustomDropDown(Options options, QWidget* parent = nullptr);

  void setOnChanged(std::function<void(const QString&)> onChanged);
  QComboBox* comboBox() const { return _combo; }
  // The value of the entry shown, empty when none is.
  QString value() const;

  // The label shown for an item: the nine known unit and language values show as themselves,
  // anything else as "".
  static QString getLocalisedText(const QString& value);
  // The keyboard brought the focus to the list: the ring is drawn round the frame.
  bool showsFocusRing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStyle();

  std::unique_ptr<KeyboardFocusMark> _mark;
  Options _options;
  QComboBox* _combo;
  std::function<void(const QString&)> _onChanged;
};

}  // namespace quorvel

#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "velmora_ui/theme/text_style.h"

namespace quorvel {

// One outline of a text field's frame.
struct OutlineBorder {
  QColor color;
  qreal width = 1;
  qreal radius = 4;
};

// Returns the error text for a value, or nothing when it is fine.
using FieldValidator = std::function<std::optional<QString>(const QString& text)>;

// What the two text fields share: an outlined frame whose label floats onto the outline once
// the field has focus or text, an input line, an optional control at the right end and the
// error text under the frame (at most 5 lines).
class OutlinedTextField : public QWidget {
  Q_OBJECT

 public:
  explicit OutlinedTextField(QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return _edit; }
  QString text() const { return _edit->text(); }
  void setText(const QString& text) { _edit->setText(text); }

  void setValidator(FieldValidator validator) { _validator = std::move(validator); }
  void setOnChanged(std::function<void(const QString&)> onChanged);
  // Runs the check and shows its message; true when the text is fine.
  bool validate();
  QString errorText() const { return _error; }
  bool hasError() const { return !_error.isEmpty(); }

  bool isLabelFloating() const;

 protected:
  // The label's text ("label" plus, for required fields, a red "*" drawn after it).
  void setLabel(const QString& label, bool required);
  void setAutovalidate(bool on) { _autovalidate = on; }
  void setTrailing(QWidget* trailing);
  void setOuterPadding(int top, int bottom);
  virtual std::optional<QString> defaultCheck(const QString& text) const = 0;
  virtual OutlineBorder borderNow() const = 0;
  virtual velmora::TextStyle restingLabelStyle() const = 0;
  virtual velmora::TextStyle floatingLabelStyle() const = 0;
  // The typed text's style; the theme's 16 px body style in the body-text colour by default.
  virtual velmora::TextStyle inputStyle() const;
  QColor errorColor() const;
  bool hasFocusInside() const { return _edit->hasFocus(); }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

  static constexpr int kFrameHeight = 56;

 private:
  void place();
  QRectF frameRect() const;
  void setError(const QString& error);

  QLineEdit* _edit;
  QLabel* _errorLabel;
  QWidget* _trailing = nullptr;
  QString _label;
  bool _required = false;
  bool _autovalidate = false;
  QString _error;
  FieldValidator _validator;
  std::function<void(const QString&)> _onChanged;
  int _padTop = 16;
  int _padBottom = 16;
};

}  // namespace quorvel

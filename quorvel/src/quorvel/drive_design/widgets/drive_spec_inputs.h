// The input controls of the design forms: number fields that accept digits and one point
// (ten characters at most) and normalise on focus loss, number fields with a unit selector,
// editable lists, headings with a check box, radio buttons and read-only value boxes.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QStringListModel;

namespace quorvel {

// Returns the message of a failed check, or an empty text.
using SpecFieldValidator = std::function<QString(const QString&)>;
using TextCallback = std::function<void(const QString&)>;

// "Please enter " + label when the text holds no number (blank, a lone point).
SpecFieldValidator requiredValidator(const QString& label);

class NumericEditValidator;

// A line edit with the number input rules. On focus loss it normalises the text (unless told
// to report first) and hands the trimmed text to `onFocusLost`. A paste (keys, context menu,
// middle button, drop) is taken whole or refused with its reason: `onRefused` gets it, or a
// tool tip shows it when nobody listens. The reason holds until the next edit or until the field
// is left; `onRefused` then gets an empty text.
class NumericLineEdit : public QLineEdit {
 public:
  explicit NumericLineEdit(QWidget* parent = nullptr);
  TextCallback onChanged;
  TextCallback onFocusLost;
  TextCallback onRefused;
  bool reportBeforeNormalising = false;
  // A field that takes words as well (belt widths "Standard", "Optimal") has no number rules.
  bool acceptsAnyText = false;

  // Pastes `pasted` over the selection (or at the caret) when the field takes all of it.
  void pasteText(const QString& pasted);
  // Why the last paste was refused; cleared by the next accepted edit or by leaving the field.
  QString refusal() const { return _refusal; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class NumericEditValidator;
  void clearRefusal();
  QString _refusal;
  // The text before the key or input-method commit being applied; the rules judge an edit
  // against it. Empty outside such an edit: what the program writes is not judged.
  std::optional<QString> _textBeforeEdit;
};

// The red message under a field: it wraps within the width its column gives it and takes none
// from the neighbouring fields.
QLabel* fieldMessageLabel(const QString& objectName, QWidget* parent);

// Label, number input with an optional suffix or unit selector, and the check's message.
class DriveSpecTextFormField : public QWidget {
 public:
  DriveSpecTextFormField(const QString& label, const QString& fieldKey,
                         SpecFieldValidator validator = {}, QWidget* parent = nullptr);

  NumericLineEdit* edit() const { return _edit; }
  // A unit selector beside the input ("In"/"mm", "Hp"/"kW").
  QComboBox* addUnitSelector(const QStringList& units, const TextCallback& onUnitChosen);
  QComboBox* unitSelector() const { return _unit; }
  void setSuffix(const QString& suffix);
  void setLabel(const QString& label);
  // Writes `text` unless the field is being edited or already shows it.
  void setText(const QString& text);
  void setUnit(const QString& unit);
  void setFieldEnabled(bool enabled);
  // Runs the check and shows its message; true when it passes.
  bool validate();

 private:
  QLabel* _label;
  NumericLineEdit* _edit;
  QLabel* _suffix = nullptr;
  QComboBox* _unit = nullptr;
  QLabel* _error;
  QHBoxLayout* _inputRow;
  SpecFieldValidator _validator;
};

// A list to pick from or type into (numbers); `onFocusLost` gets the text as typed.
class DriveSpecEditableDropdown : public QComboBox {
 public:
  DriveSpecEditableDropdown(const QString& fieldKey, QWidget* parent = nullptr);
  void setEntries(const QStringList& entries, const QString& current);
  // Lists that hold words ("Standard", "Optimal") take any text.
  void allowText();
  // Makes the label that says why a paste was refused, to be laid out under the list (without
  // one, a tool tip says it).
  QLabel* makeRefusalLabel(QWidget* parent);
  TextCallback onSelected;
  TextCallback onFocusLost;

 private:
  void refreshWords();
  bool _filling = false;
  // The entries that are words, for completing typed words (lists that take text as well).
  QStringListModel* _words = nullptr;
};

// A plain list; choosing nothing calls nothing.
class DriveSpecDropdown : public QComboBox {
 public:
  DriveSpecDropdown(const QString& fieldKey, QWidget* parent = nullptr);
  void setEntries(const QStringList& entries, const QString& current);
  TextCallback onSelected;

 private:
  bool _filling = false;
};

// A section heading, optionally with a check box that the heading decides: a click anywhere on
// the heading, or Space or Enter on the box (a Tab stop named after the heading), calls
// `onToggle`, and the box shows what `setChecked` says. An optional information tooltip and a
// widget at its right end.
class DriveSpecHeader : public QWidget {
 public:
  DriveSpecHeader(const QString& title, bool withCheckBox, QWidget* parent = nullptr);
  void setChecked(bool checked);
  void setInfo(const QString& tooltip);
  void setTrailing(QWidget* widget);
  std::function<void()> onToggle;
  QCheckBox* checkBox() const { return _check; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCheckBox* _check = nullptr;
  QHBoxLayout* _row;
};

// Two inputs side by side, the DriveR (or first) one on the left.
QWidget* driveSpecRow(QWidget* left, QWidget* right, QWidget* parent = nullptr);

// A read-only value box with a floating label.
class DriveSpecTextWidget : public QWidget {
 public:
  DriveSpecTextWidget(const QString& label, const QString& key, QWidget* parent = nullptr);
  void setValue(const QString& value, const QString& suffix = {});
  void setLabel(const QString& label);

 private:
  QLabel* _title;
  QLabel* _value;
};

// A thin separator line.
QWidget* separatorLine(QWidget* parent = nullptr);

}  // namespace quorvel

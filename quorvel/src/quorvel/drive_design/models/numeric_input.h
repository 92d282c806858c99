// The input rules of the design forms' number fields: digits and one point, ten characters at
// most, and the decimal normalisation applied when a field loses focus.
#pragma once

#include <optional>

#include <QString>

namespace quorvel {

inline constexpr int kMaxNumericInputLength = 10;

// The text a field keeps after an edit from `previous` to `proposed`: other characters are
// dropped; an edit that would give a second point, or grow a full field, is refused; a longer
// edit is cut to the limit.
QString filterNumericEdit(const QString& previous, const QString& proposed);

// A paste is taken whole or not at all: the per-key filter would silently turn "12,5" into 125
// or "1e308" into 1308. `pasted` replaces the selection [selectionStart, selectionStart +
// selectionLength) of `text` (an insertion at selectionStart when selectionLength is 0); white
// space around the pasted text is ignored.
struct NumericPaste {
  QString text;     // the field's text after the paste; `text` unchanged when refused
  int cursor = 0;   // the caret after the pasted characters
  QString refusal;  // why the paste was refused; empty when taken
};
NumericPaste applyNumericPaste(const QString& text, int selectionStart, int selectionLength,
                               const QString& pasted);

// On focus loss: a whole number or a text ending in "." becomes its value with ".0"
// ("12" -> "12.0", "12." -> "12.0", "0012" -> "12.0"); "12.5", ".5", "" and "." stay.
QString normaliseDecimal(const QString& text);

// The field's number; none for a text that does not parse ("", ".", "1,750").
std::optional<double> parseFieldNumber(const QString& text);

}  // namespace quorvel

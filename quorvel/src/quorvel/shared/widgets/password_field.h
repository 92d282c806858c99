// A floating-label password field with the 24 px eye at its right end that shows or hides the
// text (an open eye while hidden, a crossed-out eye while shown).
#pragma once

#include "quorvel/shared/widgets/floating_label_text_form_field.h"

namespace quorvel {

FloatingLabelTextFormField* makePasswordField(const QString& label, const QString& key,
                                              QWidget* parent);

}  // namespace quorvel

// The help body in a modal dialog with a title bar and a close button; the results summary
// header opens it. A click outside does not close it.
#pragma once

#include <QDialog>

#include "quorvel/shared/widgets/help_info_layout.h"

namespace quorvel {

class HelpDialog : public QDialog {
 public:
  explicit HelpDialog(HelpScope scope, QWidget* parent = nullptr);
};

}  // namespace quorvel

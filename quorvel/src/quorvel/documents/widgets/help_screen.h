// The help page of the main layout: the offline banner while records wait for a connection,
// the title bar and the help body.
#pragma once

#include <QWidget>

#include "quorvel/shared/widgets/help_info_layout.h"

namespace quorvel {

class HelpScreen : public QWidget {
 public:
  explicit HelpScreen(HelpScope scope, QWidget* parent = nullptr);
  // Follows the drive history's offline flag.
  void setOfflineBannerVisible(bool visible);

 private:
  QWidget* _banner = nullptr;
};

}  // namespace quorvel

// The cookie policy: one paragraph, not selectable, no links.
#pragma once

#include <QWidget>

namespace quorvel {

class CookiePolicyScreen : public QWidget {
 public:
  explicit CookiePolicyScreen(QWidget* parent = nullptr);
  static QString text();
};

}  // namespace quorvel

// The first-run page: what the product does, and the button that passes it for good.
#pragma once

#include <QWidget>

#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

class LandingPage : public QWidget {
  Q_OBJECT

 public:
  LandingPage(const ShellContext& shell, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> onStart();

  ShellContext _shell;
};

}  // namespace quorvel

// The footers that close every frame and bare page: the product and parent-company marks and
// the links to the legal pages.
#pragma once

#include <QWidget>

#include "quorvel/shell/widgets/shell_context.h"

class QBoxLayout;
class QLabel;

namespace quorvel {

// Under the main frame: 6 % of the window height, the marks left, three links right.
class ArdenixFooter : public QWidget {
  Q_OBJECT

 public:
  ArdenixFooter(const ShellContext& shell, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* _companyImage;
  QLabel* _wordMark;
};

// Under the restricted frame, the landing page and the sign-in screens: the marks and two
// links, stacked and centred up to 992 logical pixels, side by side above.
class LoginFooter : public QWidget {
  Q_OBJECT

 public:
  LoginFooter(const ShellContext& shell, QWidget* parent = nullptr);

  bool isStacked() const { return _stacked; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrange(const LayoutState& state);

  QBoxLayout* _row;
  QWidget* _marks;
  QWidget* _links;
  bool _stacked = false;
};

}  // namespace quorvel

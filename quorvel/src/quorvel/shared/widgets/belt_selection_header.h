// The three-step header of the belt selection, drive design and results screens: a title and
// the step indicator, with every step up to the current one marked alike.
#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

class BeltSelectionProgressIndicator : public QWidget {
 public:
  explicit BeltSelectionProgressIndicator(int currentStep, QWidget* parent = nullptr);

  static bool isReached(int step, int currentStep) { return step <= currentStep; }
};

class BeltSelectionHeader : public QWidget {
 public:
  BeltSelectionHeader(const QString& title, int currentStep, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel

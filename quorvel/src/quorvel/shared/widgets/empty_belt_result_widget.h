// The "No result found" placeholder of an empty belt panel and of the results grid.
#pragma once

#include <QLabel>
#include <QWidget>

namespace quorvel {

class EmptyBeltResultWidget : public QWidget {
 public:
  explicit EmptyBeltResultWidget(bool hideSearchMessage, QWidget* parent = nullptr);

  // A line under the title that says why there is no result; hidden while empty.
  void setReason(const QString& reason);

 private:
  QLabel* _picture = nullptr;
  QLabel* _reason = nullptr;
};

}  // namespace quorvel

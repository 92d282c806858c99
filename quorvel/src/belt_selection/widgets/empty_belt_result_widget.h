// The "No result found" placeholder of an empty belt panel and of the results grid.
#pragma once

#include <QLabel>
#include <QWidget>

namespace quorvel {

class EmptyBeltResultWidget : public QWidget {
 public:
  explicit EmptyBeltResultWidget(bool hideSearchMessage, QWidget* parent = nullptr);

  // The folder that holds "images/folder_search.svg"; without it no picture is drawn.
  static void setAssetFolder(const QString& folder);

 private:
  QLabel* _picture = nullptr;
};

}  // namespace quorvel

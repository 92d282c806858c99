// The captions above the dashboard's recent projects, and the column shares every row uses.
#pragma once

#include <QWidget>
#include <array>

class QHBoxLayout;

namespace quorvel {

inline constexpr std::array<int, 7> kDriveHistoryColumnShares = {6, 22, 14, 14, 12, 16, 6};

class DriveHistoryHeader : public QWidget {
 public:
  explicit DriveHistoryHeader(QWidget* parent = nullptr);
};

// Adds `cells` to `row` with the column shares.
void addDriveHistoryCells(QHBoxLayout* row, const std::array<QWidget*, 7>& cells);

}  // namespace quorvel

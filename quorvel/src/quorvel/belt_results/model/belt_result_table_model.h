// The results grid's rows: one row per result, in the state's order, fourteen columns. Shows
// the texts of the cells, the raw values to sort by, and per row the selection, the reduced-life
// mark and the row tint.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "quorvel/belt_results/helper/belt_result_column.h"
#include "quorvel/belt_results/model/belt_result.h"

namespace quorvel {

enum class RowTint { white, selected, specialBushing };

class BeltResultTableModel : public QAbstractTableModel {
 public:
  enum Role {
    SortValueRole = Qt::UserRole + 1,  // text form of the raw value (mm for lengths)
    IdRole,
    SelectedRole,     // the row's id is the selected one
    ReducedLifeRole,  // every text of the row is red
    TintRole,         // a RowTint
  };

  explicit BeltResultTableModel(LengthUnit dimensionUnit, QObject* parent = nullptr);

  void setRows(std::shared_ptr<const std::vector<BeltResult>> rows);
  void setSelectedResultId(std::optional<std::string> id);
  LengthUnit dimensionUnit() const { return _dimensionUnit; }
  const BeltResult* resultAt(int row) const;
  // The list the rows show (shared with the state that gave it).
  const std::shared_ptr<const std::vector<BeltResult>>& rows() const { return _rows; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static RowTint tintOf(const BeltResult& result, const std::optional<std::string>& selectedId);

 private:
  QString cellText(const BeltResult& r, BeltResultColumn column) const;
  QString sortValue(const BeltResult& r, BeltResultColumn column) const;

  LengthUnit _dimensionUnit;
  std::shared_ptr<const std::vector<BeltResult>> _rows;
  std::optional<std::string> _selectedId;
};

}  // namespace quorvel

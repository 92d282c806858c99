#include "quorvel/belt_results/model/belt_result_table_model.h"

#include "quorvel/belt_results/model/belt_result_cell_item.h"

namespace quorvel {

BeltResultTableModel::BeltResultTableModel(LengthUnit dimensionUnit, QObject* parent)
    : QAbstractTableModel(parent), _dimensionUnit(dimensionUnit) {}

void BeltResultTableModel::setRows(std::shared_ptr<const std::vector<BeltResult>> rows) {
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

void BeltResultTableModel::setSelectedResultId(std::optional<std::string> id) {
  if (id == _selectedId) return;
  _selectedId = std::move(id);
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, kBeltResultColumnCount - 1),
                     {SelectedRole, TintRole});
}

const BeltResult* BeltResultTableModel::resultAt(int row) const {
  if (!_rows || row < 0 || row >= static_cast<int>(_rows->size())) return nullptr;
  return &(*_rows)[static_cast<std::size_t>(row)];
}

int BeltResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !_rows ? 0 : static_cast<int>(_rows->size());
}

int BeltResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kBeltResultColumnCount;
}

RowTint BeltResultTableModel::tintOf(const BeltResult& result,
                                     const std::optional<std::string>& selectedId) {
  if (result.hasSpecialBushing) return RowTint::specialBushing;
  if (selectedId && *selectedId == result.id) return RowTint::selected;
  return RowTint::white;
}

QString BeltResultTableModel::cellText(const BeltResult& r, BeltResultColumn column) const {
  if (column == BeltResultColumn::beltType) return QString::fromStdString(r.beltType);
  return cellItem(r, propertyOf(column), _dimensionUnit == LengthUnit::inch).toString();
}

QString BeltResultTableModel::sortValue(const BeltResult& r, BeltResultColumn column) const {
  switch (column) {
    case BeltResultColumn::beltType:
      return QString::fromStdString(r.beltType);
    case BeltResultColumn::beltPartNumber:
      return QString::fromStdString(r.beltPartNumber);
    case BeltResultColumn::bushing:
      return QString::fromStdString(r.bushing);
    case BeltResultColumn::noiseLevel:
      return QString::fromStdString(r.noiseLevel);
    case BeltResultColumn::driveConsts:
      return QString::fromStdString(r.driveCostIndex);
    case BeltResultColumn::driveRDiameter:
      return plainNumberText(r.driveRDiameter);
    case BeltResultColumn::driveNDiameter:
      return plainNumberText(r.driveNDiameter);
    case BeltResultColumn::annualEnergy:
      return plainNumberText(r.annualEnergy);
    case BeltResultColumn::centerDistance:
      return plainNumberText(r.centerDistance);
    case BeltResultColumn::driveNSpeed:
      return plainNumberText(r.driveNSpeed);
    case BeltResultColumn::actualServiceFactor:
      return plainNumberText(r.actualServiceFactor);
    case BeltResultColumn::beltSpeed:
      return plainNumberText(r.beltSpeed);
    case BeltResultColumn::overallWidth:
      return plainNumberText(r.overallWidth);
    case BeltResultColumn::overallLength:
      return plainNumberText(r.overallLength);
  }
  return {};
}

QVariant BeltResultTableModel::data(const QModelIndex& index, int role) const {
  const BeltResult* r = index.isValid() ? resultAt(index.row()) : nullptr;
  if (!r || index.column() < 0 || index.column() >= kBeltResultColumnCount) return {};
  const auto column = static_cast<BeltResultColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return cellText(*r, column);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case SortValueRole:
      return sortValue(*r, column);
    case IdRole:
      return QString::fromStdString(r->id);
    case SelectedRole:
      return _selectedId && *_selectedId == r->id;
    case ReducedLifeRole:
      return r->isBeltLifeReduced;
    case TintRole:
      return static_cast<int>(tintOf(*r, _selectedId));
    default:
      return {};
  }
}

QVariant BeltResultTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kBeltResultColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole)
    return columnHeader(static_cast<BeltResultColumn>(section), _dimensionUnit);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

}  // namespace quorvel

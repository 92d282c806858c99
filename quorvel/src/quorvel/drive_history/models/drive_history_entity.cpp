#include "quorvel/drive_history/models/drive_history_entity.h"

#include "object_store/binary_io.h"

namespace quorvel {

namespace {

template <typename T>
bool sameContent(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

}  // namespace

bool DriveHistoryEntity::operator==(const DriveHistoryEntity& o) const {
  return historyId == o.historyId && name == o.name && dateOfCreation == o.dateOfCreation &&
         lastModificationDate == o.lastModificationDate && driveType == o.driveType &&
         solutionType == o.solutionType && description == o.description &&
         isDeleted == o.isDeleted && sameContent(selectedBelt, o.selectedBelt) &&
         sameContent(newDriveDesignData, o.newDriveDesignData) &&
         sameContent(existingDriveDesignData, o.existingDriveDesignData) &&
         sameContent(energySavingsData, o.energySavingsData) && isSynced == o.isSynced &&
         syncStatus == o.syncStatus && lastSyncedAt == o.lastSyncedAt;
}

std::shared_ptr<DriveHistoryEntity> DriveHistoryEntityAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<DriveHistoryEntity>();
  r->historyId = f.text(0);
  r->name = f.text(1);
  r->dateOfCreation = f.integer(2);
  r->lastModificationDate = f.integer(3);
  r->driveType = f.text(4);
  r->solutionType = f.text(5);
  r->description = f.text(6);
  r->isDeleted = f.boolean(7);
  const auto& belts = f.intList(8);
  r->selectedBelt = std::make_shared<std::vector<int>>(belts.begin(), belts.end());
  r->newDriveDesignData = f.optionalRecord<NewDriveDesignData>(9);
  r->existingDriveDesignData = f.optionalRecord<ExistingDriveDesignData>(10);
  r->energySavingsData = f.optionalRecord<EnergySavingsData>(11);
  r->isSynced = f.boolean(12);
  r->syncStatus = f.text(13);
  r->lastSyncedAt = f.integer(14);
  r->ownVersions = f.optionalText(15).value_or("");
  return r;
}

void DriveHistoryEntityAdapter::write(object_store::BinaryWriter& writer,
                                      const DriveHistoryEntity& r) const {
  std::vector<std::int64_t> belts;
  if (r.selectedBelt) belts.assign(r.selectedBelt->begin(), r.selectedBelt->end());
  // Index 15 only when it says something: other records keep their 15 pairs, and a reader
  // that does not know the index skips it.
  writer.writeByte(r.ownVersions.empty() ? 15 : 16);
  writer.writeByte(0);
  writer.write(r.historyId);
  writer.writeByte(1);
  writer.write(r.name);
  writer.writeByte(2);
  writer.write(r.dateOfCreation);
  writer.writeByte(3);
  writer.write(r.lastModificationDate);
  writer.writeByte(4);
  writer.write(r.driveType);
  writer.writeByte(5);
  writer.write(r.solutionType);
  writer.writeByte(6);
  writer.write(r.description);
  writer.writeByte(7);
  writer.write(r.isDeleted);
  writer.writeByte(8);
  writer.write(std::move(belts));
  writer.writeByte(9);
  writer.writeRecord(r.newDriveDesignData);
  writer.writeByte(10);
  writer.writeRecord(r.existingDriveDesignData);
  writer.writeByte(11);
  writer.writeRecord(r.energySavingsData);
  writer.writeByte(12);
  writer.write(r.isSynced);
  writer.writeByte(13);
  writer.write(r.syncStatus);
  writer.writeByte(14);
  writer.write(r.lastSyncedAt);
  if (!r.ownVersions.empty()) {
    writer.writeByte(15);
    writer.write(r.ownVersions);
  }
}

}  // namespace quorvel

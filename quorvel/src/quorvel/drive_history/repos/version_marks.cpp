/*
 * Reduces a record to the content the service keeps, hashes that into a short mark and keeps a
 * comma-separated list of such marks in ownVersions. rememberSent extends the list and hasOwnMark
 * searches it, both through versionMark, so a sent and a listed copy are measured by the same
 * rule. Changing what serviceContent puts in changes the marks, and those already kept would then
 * no longer match.
 */
#include "quorvel/drive_history/repos/version_marks.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <vector>

#include "quorvel/drive_history/providers/record_wire_form.h"

namespace quorvel {

namespace {
// How many marks of versions sent but not confirmed a record keeps (the oldest go first).
constexpr std::size_t kKeptMarks = 8;
}  // namespace

zelq::Json serviceContent(const DriveHistoryEntity& record) {
  // Missing energy data or a missing belt is written as its default, so a record without them gets
  // the same mark as one holding the defaults.
  const EnergySavingsData energy =
      record.energySavingsData ? *record.energySavingsData : EnergySavingsData{};
  return zelq::Json{
      {"name", sendableText(record.name)},
      {"driveType", record.driveType},
      {"solutionType", record.solutionType},
      {"selectedBelt", record.selectedBelt ? *record.selectedBelt : std::vector<int>{}},
      {"energy", {energy.hoursPerWeek, energy.weeksPerYear, energy.energyCost}},
      {"inputs", driveDesignInputs(record)},
  };
}

std::string versionMark(const DriveHistoryEntity& record) {
  const std::string text = serviceContent(record).dump();
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
  // Eight bytes become 16 hex digits, which never contain the comma that separates marks.
  return hash.left(8).toHex().toStdString();
}

bool hasOwnMark(const DriveHistoryEntity& local, const DriveHistoryEntity& remote) {
  if (local.ownVersions.empty()) return false;
  const std::string mark = versionMark(remote);
  std::size_t at = 0;
  while (at <= local.ownVersions.size()) {
    // Without a further comma find gives npos, which min turns into the end of the text. For
    // "aa,bb", at runs 0, 3, 6 and the loop ends, as 6 is past the length 5.
    const std::size_t end = std::min(local.ownVersions.find(',', at), local.ownVersions.size());
    if (local.ownVersions.compare(at, end - at, mark) == 0) return true;
    at = end + 1;
  }
  return false;
}

bool rememberSent(DriveHistoryEntity& record, const DriveHistoryEntity& sent) {
  if (hasOwnMark(record, sent)) return false;
  std::vector<std::string> marks;
  std::size_t at = 0;
  // An empty text would otherwise give one empty mark, since 0 <= 0 holds.
  while (!record.ownVersions.empty() && at <= record.ownVersions.size()) {
    const std::size_t end = std::min(record.ownVersions.find(',', at), record.ownVersions.size());
    marks.push_back(record.ownVersions.substr(at, end - at));
    at = end + 1;
  }
  marks.push_back(versionMark(sent));
  // With nine marks the first is dropped; new ones are appended, so the front is the oldest.
  if (marks.size() > kKeptMarks) marks.erase(marks.begin(), marks.end() - kKeptMarks);
  std::string joined;
  for (const auto& mark : marks) joined += (joined.empty() ? "" : ",") + mark;
  record.ownVersions = joined;
  return true;
}

DriveHistoryEntity detachedCopy(const DriveHistoryEntity& record) {
  // The plain copy still points to the original's sub-records, so those present are cloned below.
  DriveHistoryEntity copy = record;
  if (record.selectedBelt)
    copy.selectedBelt = std::make_shared<std::vector<int>>(*record.selectedBelt);
  if (record.newDriveDesignData) {
    copy.newDriveDesignData = std::make_shared<NewDriveDesignData>(*record.newDriveDesignData);
  }
  if (record.existingDriveDesignData) {
    copy.existingDriveDesignData =
        std::make_shared<ExistingDriveDesignData>(*record.existingDriveDesignData);
  }
  if (record.energySavingsData) {
    copy.energySavingsData = std::make_shared<EnergySavingsData>(*record.energySavingsData);
  }
  return copy;
}

}  // namespace quorvel

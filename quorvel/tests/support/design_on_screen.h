// The design on screen as the save path reads it: the design and service-factor states, turned
// into the unsaved project record by the application's own mapping.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvel/drive_design/state/saved_project_mapping.h"

namespace quorvel::testing {

struct DesignOnScreen {
  DriveDesignState design;
  ServiceFactorState factors;
  // The record's belt codes: any codes, not only those of the belt library's sections.
  std::vector<int> beltCodes;

  DriveHistoryEntity record() const {
    DriveHistoryEntity r = savedProjectOf(design, factors);
    r.selectedBelt = std::make_shared<std::vector<int>>(beltCodes);
    return r;
  }
};

// A driver-type list whose one entry, `id`, is selected.
inline DriveTypeItems selectedType(const std::string& id) {
  auto items = std::make_shared<std::vector<std::shared_ptr<DriveTypeItem>>>();
  items->push_back(std::make_shared<DriveTypeItem>(DriveTypeItem{{id, id}, true}));
  return items;
}

}  // namespace quorvel::testing

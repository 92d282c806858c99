// One belt data facade over the packed sample catalogues for the whole test program, and a
// fresh design session for each test (the adapter and its session are reset by re-creating
// the facade's session).
#pragma once

#include <memory>

#include "provider/quorvane_belt_data_sdk_provider.h"
#include "quorvane_belt_data.h"
#include "support/test_assets.h"

namespace quorvel::testing {

inline std::shared_ptr<quorvane::QuorvaneBeltData> sampleBeltData() {
  static const bool loaded = [] {
    quorvane::test_support::loadSampleCatalogues();
    return true;
  }();
  (void)loaded;
  return std::shared_ptr<quorvane::QuorvaneBeltData>(quorvane::QuorvaneBeltData::create());
}

}  // namespace quorvel::testing

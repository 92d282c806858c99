// One usage event queued while offline (store type id 7), kept in the box "app_events" under
// automatic integer keys until it is replayed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "object_store/stored_object.h"
#include "object_store/type_adapter.h"
#include "object_store/value.h"

namespace quorvel {

struct AppEventsLoggerEntity : object_store::StoredObject {
  // The event name; for a queued screen view, the screen name.
  std::string eventName;
  std::optional<object_store::ValueMap> parameters;
  // Local time of the event, "dd/MM/yy hh:mm AP".
  std::string loggedAt;
  // Set for queued screen views only.
  std::optional<std::string> screenName;

  bool operator==(const AppEventsLoggerEntity& o) const {
    return eventName == o.eventName && parameters == o.parameters && loggedAt == o.loggedAt &&
           screenName == o.screenName;
  }
};

// Writes four fields: indices 0, 1, 2 and 4 (index 3 is not used).
class AppEventsLoggerEntityAdapter : public object_store::TypeAdapter<AppEventsLoggerEntity> {
 public:
  static constexpr std::uint8_t kTypeId = 7;
  std::uint8_t typeId() const override { return kTypeId; }
  std::shared_ptr<AppEventsLoggerEntity> read(object_store::BinaryReader& reader) const override;
  void write(object_store::BinaryWriter& writer,
             const AppEventsLoggerEntity& record) const override;
};

}  // namespace quorvel

#include "quorvel/logging/app_events_logger_entity.h"

#include "object_store/binary_io.h"

namespace quorvel {

std::shared_ptr<AppEventsLoggerEntity> AppEventsLoggerEntityAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<AppEventsLoggerEntity>();
  r->eventName = f.text(0);
  r->parameters = f.optionalMap(1);
  r->loggedAt = f.text(2);
  r->screenName = f.optionalText(4);
  return r;
}

void AppEventsLoggerEntityAdapter::write(object_store::BinaryWriter& writer,
                                         const AppEventsLoggerEntity& r) const {
  writer.writeByte(4);
  writer.writeByte(0);
  writer.write(r.eventName);
  writer.writeByte(1);
  writer.write(r.parameters ? object_store::Value(*r.parameters) : object_store::Value());
  writer.writeByte(2);
  writer.write(r.loggedAt);
  writer.writeByte(4);
  writer.write(r.screenName ? object_store::Value(*r.screenName) : object_store::Value());
}

}  // namespace quorvel

#include "quorvane_belt_data/util/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace quorvane::diagnostics {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

Sink& currentSink() {
  static Sink sink;
  return sink;
}

void writeToStderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void setSink(Sink sink) {
  const std::lock_guard lock(sinkMutex());
  currentSink() = std::move(sink);
}

void print(std::string_view line) {
  // Held while the sink runs so lines never interleave and a sink is never replaced mid-call.
  const std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
  } else {
    writeToStderr(line);
  }
}

}  // namespace quorvane::diagnostics

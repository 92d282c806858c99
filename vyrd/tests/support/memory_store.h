// A thread-safe in-memory store standing in for the desktop's secure store.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "vyrd_store/store/store.h"

namespace vyrd::testing {

class MemoryStore : public vyrd_store::Store<std::string> {
 public:
  void add(const std::string& key, const std::string& value) override {
    std::lock_guard lock(_mutex);
    _values[key] = value;
  }
  std::optional<std::string> get(const std::string& key) override {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
  }
  bool del(const std::string& key) override {
    std::lock_guard lock(_mutex);
    return _values.erase(key) > 0;
  }
  std::map<std::string, std::string> snapshot() {
    std::lock_guard lock(_mutex);
    return _values;
  }

 private:
  std::mutex _mutex;
  std::map<std::string, std::string> _values;
};

}  // namespace vyrd::testing

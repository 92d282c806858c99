#pragma once

// Figures a line's rating formulas read from the section under calculation (constants, pitch),
// read once per engine run instead of at every candidate. A run installs the memo on its thread;
// a formula asks for its figures with the catalogue and type it was given, and gets the run's
// copy only when they are the run's very catalogue (held alive by the run) and type. Any other
// call (outside a run, another catalogue, another type) reads afresh, as before.

#include <any>
#include <deque>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "models/base_belt_data.h"
#include "models/belt_drive_type.h"

namespace quorvane {

class SectionFigures {
 public:
  SectionFigures(const BaseBeltData& data, const BeltDriveType& type)
      : data_(&data), type_(type), previous_(current()) {
    current() = this;
  }
  ~SectionFigures() { current() = previous_; }
  SectionFigures(const SectionFigures&) = delete;
  SectionFigures& operator=(const SectionFigures&) = delete;

  // The figures `read` gives for this catalogue and type; read once per run of them.
  template <class Figures, class Read>
  static Figures of(const BaseBeltData& data, const BeltDriveType& type, Read&& read) {
    SectionFigures* memo = current();
    if (memo == nullptr || memo->data_ != &data || !(memo->type_ == type)) return read();
    const std::type_index kind(typeid(Figures));
    for (const Entry& entry : memo->entries_) {
      if (entry.kind == kind) return *std::any_cast<Figures>(&entry.value);
    }
    Figures figures = std::forward<Read>(read)();
    memo->entries_.push_back(Entry{kind, figures});
    return figures;
  }

  // A number the run looks up by `key` (a teeth-in-mesh count, a belt length), computed by
  // `compute` the first time the run asks for that key; `Tag` names the lookup.
  template <class Tag, class Key, class Compute>
  static double remembered(const BaseBeltData& data, const BeltDriveType& type, const Key& key,
                           Compute&& compute) {
    SectionFigures* memo = current();
    if (memo == nullptr || memo->data_ != &data || !(memo->type_ == type)) return compute();
    using Values = Remembered<Tag, Key>;
    const std::type_index kind(typeid(Values));
    Values* values = nullptr;
    for (Entry& entry : memo->entries_) {
      if (entry.kind == kind) values = std::any_cast<Values>(&entry.value);
    }
    if (values == nullptr) {
      memo->entries_.push_back(Entry{kind, Values{}});
      values = std::any_cast<Values>(&memo->entries_.back().value);
    }
    if (const auto found = values->byKey.find(key); found != values->byKey.end()) {
      return found->second;
    }
    const double value = std::forward<Compute>(compute)();
    values->byKey.emplace(key, value);
    return value;
  }

 private:
  struct Entry {
    std::type_index kind;
    std::any value;
  };
  template <class Tag, class Key>
  struct Remembered {
    std::unordered_map<Key, double> byKey;
  };
  static SectionFigures*& current() {
    static thread_local SectionFigures* memo = nullptr;
    return memo;
  }

  const BaseBeltData* data_;
  BeltDriveType type_;
  SectionFigures* previous_;
  std::deque<Entry> entries_;  // entries stay where they are while others are added
};

}  // namespace quorvane

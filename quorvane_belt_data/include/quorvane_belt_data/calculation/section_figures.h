#pragma once

// Figures a line's rating formulas read from the section under calculation (constants, pitch),
// read once per engine run instead of at every candidate. A run installs the memo on its thread;
// a formula asks for its figures with the catalogue and type it was given, and gets the run's
// copy only when they are the run's very catalogue (held alive by the run) and type. Any other
// call (outside a run, another catalogue, another type) reads afresh, as before.
//
// A run given the catalogue's owner (the engines' runs) also keeps its figures for the next run
// of the same loaded catalogue object and type: catalogues are never changed once loaded, so the
// figures read from one stay what they were. A catalogue that is let go takes its figures with
// it (they are matched by owner, so a new catalogue at the same address reads afresh).

#include <any>
#include <atomic>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

class SectionFigures;

// Figures of ended runs, kept for the next run of the same catalogue object and type; a run
// context holds one (RunContext::keptFigures).
class KeptSectionFigures {
 public:
  KeptSectionFigures() = default;
  KeptSectionFigures(const KeptSectionFigures&) = delete;
  KeptSectionFigures& operator=(const KeptSectionFigures&) = delete;

  // Whether runs that end from now on keep their figures here (on by default).
  void setKeeping(bool keep) { keep_.store(keep, std::memory_order_relaxed); }
  bool keeping() const { return keep_.load(std::memory_order_relaxed); }

  // Runs whose figures are kept.
  std::size_t size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return runs_.size();
  }

 private:
  friend class SectionFigures;
  struct Entry {
    const void* kind;  // SectionFigures::kindOf the figures' type
    std::any value;
  };
  struct KeptRun {
    std::weak_ptr<const BaseBeltData> owner;
    const BaseBeltData* data;
    BeltDriveType type;
    std::deque<Entry> entries;
  };

  // The figures kept for this catalogue object and type, taken out (none: empty).
  std::deque<Entry> checkOut(const BaseBeltData* data, const BeltDriveType& type) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
      // A live owner at the run's address is the run's very catalogue.
      if (it->data == data && it->type == type && !it->owner.expired()) {
        std::deque<Entry> entries = std::move(it->entries);
        runs_.erase(it);
        return entries;
      }
    }
    return {};
  }
  void checkIn(const std::weak_ptr<const BaseBeltData>& owner, const BaseBeltData* data,
               const BeltDriveType& type, std::deque<Entry>&& entries) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(runs_, [&](const KeptRun& k) {
      return k.owner.expired() || (k.data == data && k.type == type);
    });
    runs_.push_back(KeptRun{owner, data, type, std::move(entries)});
  }

  std::atomic<bool> keep_{true};
  mutable std::mutex mutex_;
  // A list: a vector would copy every kept run's figures when it grows (a deque's move may
  // throw, so the vector copies instead), and a run checks in at every end.
  std::list<KeptRun> runs_;
};

class SectionFigures {
 public:
  SectionFigures(const BaseBeltData& data, const BeltDriveType& type)
      : data_(&data), type_(type), previous_(current()) {
    current() = this;
  }
  // The same, resuming the figures an earlier run of this catalogue object and type kept in
  // `kept`, and keeping them there for the next one. Two runs of one catalogue and type at once
  // each start from what was kept; the one that ends last keeps its figures.
  SectionFigures(const std::shared_ptr<const BaseBeltData>& owner, const BeltDriveType& type,
                 KeptSectionFigures& kept)
      : data_(owner.get()), type_(type), previous_(current()), owner_(owner), kept_(&kept) {
    entries_ = kept.checkOut(data_, type_);
    current() = this;
  }
  ~SectionFigures() {
    current() = previous_;
    if (kept_ != nullptr && !owner_.expired() && kept_->keeping()) {
      kept_->checkIn(owner_, data_, type_, std::move(entries_));
    }
  }
  SectionFigures(const SectionFigures&) = delete;
  SectionFigures& operator=(const SectionFigures&) = delete;

  // The figures `read` gives for this catalogue and type; read once per run of them.
  template <class Figures, class Read>
  static Figures of(const BaseBeltData& data, const BeltDriveType& type, Read&& read) {
    SectionFigures* memo = current();
    if (memo == nullptr || memo->data_ != &data || !(memo->type_ == type)) return read();
    const void* const kind = kindOf<Figures>();
    for (const Entry& entry : memo->entries_) {
      if (entry.kind == kind) return *std::any_cast<Figures>(&entry.value);
    }
    Figures figures = std::forward<Read>(read)();
    memo->entries_.push_back(Entry{kind, figures});
    return figures;
  }

  // The run's own `Figures`, built by `read` at the run's first ask and kept with its figures;
  // the caller may complete it as it goes (what it adds must depend only on the catalogue and
  // type). Null outside a run of this catalogue and type.
  template <class Figures, class Read>
  static Figures* tables(const BaseBeltData& data, const BeltDriveType& type, Read&& read) {
    SectionFigures* memo = current();
    if (memo == nullptr || memo->data_ != &data || !(memo->type_ == type)) return nullptr;
    const void* const kind = kindOf<Figures>();
    for (Entry& entry : memo->entries_) {
      if (entry.kind == kind) return std::any_cast<Figures>(&entry.value);
    }
    memo->entries_.push_back(Entry{kind, std::forward<Read>(read)()});
    return std::any_cast<Figures>(&memo->entries_.back().value);
  }

  // A number the run looks up by `key` (a teeth-in-mesh count, a belt length), computed by
  // `compute` the first time the run asks for that key; `Tag` names the lookup.
  template <class Tag, class Key, class Compute>
  static double remembered(const BaseBeltData& data, const BeltDriveType& type, const Key& key,
                           Compute&& compute) {
    SectionFigures* memo = current();
    if (memo == nullptr || memo->data_ != &data || !(memo->type_ == type)) return compute();
    using Values = Remembered<Tag, Key>;
    const void* const kind = kindOf<Values>();
    Values* values = nullptr;
    for (Entry& entry : memo->entries_) {
      if (entry.kind == kind) values = std::any_cast<Values>(&entry.value);
    }
    if (values == nullptr) {
      memo->entries_.push_back(Entry{kind, Values{}});
      values = std::any_cast<Values>(&memo->entries_.back().value);
    }
    return rememberIn(values->byKey, key, std::forward<Compute>(compute));
  }

  // `values[key]`, computed by `compute` the first time; for lookups a run keeps itself.
  template <class Key, class Compute>
  static double rememberIn(std::unordered_map<Key, double>& values, const Key& key,
                           Compute&& compute) {
    if (const auto found = values.find(key); found != values.end()) return found->second;
    const double value = std::forward<Compute>(compute)();
    // Kept runs live on: a lookup of ever new keys (lengths) starts over rather than grow.
    if (values.size() >= kRememberedLimit) values.clear();
    values.emplace(key, value);
    return value;
  }

 private:
  using Entry = KeptSectionFigures::Entry;
  // An address of its own for each kind of figures. Comparing std::type_index would compare
  // the types' names, character by character for most of the (local) figure types, at every
  // lookup; the key is writable so that no linker folds two of them.
  template <class Figures>
  static inline char kindKey = 0;
  template <class Figures>
  static const void* kindOf() {
    return &kindKey<Figures>;
  }
  template <class Tag, class Key>
  struct Remembered {
    std::unordered_map<Key, double> byKey;
  };
  static constexpr std::size_t kRememberedLimit = 4096;
  static SectionFigures*& current() {
    static thread_local SectionFigures* memo = nullptr;
    return memo;
  }

  const BaseBeltData* data_;
  BeltDriveType type_;
  SectionFigures* previous_;
  std::weak_ptr<const BaseBeltData> owner_;  // empty: figures of this run only
  KeptSectionFigures* kept_ = nullptr;       // where the figures are kept; null: nowhere
  std::deque<Entry> entries_;                // entries stay where they are while others are added
};

}  // namespace quorvane

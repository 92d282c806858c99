/*
 * Two closed sets of labels for belt groups, each a class whose private constructor lets outside
 * code copy the constants but not create new kinds. A constant carries an index used for
 * comparison, a fixed identifier used for its text form, and a display string. BeltType puts the
 * two together: a design family that must be given and a category that may be absent. values()
 * copies the constants into a list on its first call, so its entries are to be compared with ==,
 * not by address.
 */
#pragma once

// Product categories and design families of the belt groups offered in belt selection.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// V-belt product category of a belt group. Several values share a display name.
class BeltCategory {
 public:
  // Declared here and defined after the class, because the class is incomplete until its closing
  // brace. A new category needs this declaration, a definition with an unused index, and a place
  // in the list of values().
  static const BeltCategory vornPlus;
  static const BeltCategory dravikCogged;
  static const BeltCategory vornWedge;
  static const BeltCategory cogged;
  static const BeltCategory vornKaldren;
  static const BeltCategory kaldrenDrenwick;
  static const BeltCategory vornWedgeKaldren;
  static const BeltCategory kaldrenPlus;
  static const BeltCategory metric;
  static const BeltCategory ostrel;

  // Not usable as a key: vornPlus, vornWedge and metric all show "ardix V", so a shown text cannot
  // be traced back to one category.
  std::string displayName;

  static const std::vector<BeltCategory>& values();
  std::string_view name() const { return name_; }
  std::string toString() const { return "BeltCategory." + std::string(name_); }

  // Display text plays no part, so vornPlus and metric differ (0 against 8) although they read the
  // same.
  friend bool operator==(const BeltCategory& a, const BeltCategory& b) {
    return a.index_ == b.index_;
  }

 private:
  // The view is stored without copying characters, so the text passed as `name` must outlive every
  // copy of the value; a string literal does.
  BeltCategory(int index, std::string_view name, std::string displayName)
      : displayName(std::move(displayName)), index_(index), name_(name) {}

  int index_;
  std::string_view name_;  // points at a string literal
};

inline const BeltCategory BeltCategory::vornPlus{0, "vornPlus", "ardix V"};
inline const BeltCategory BeltCategory::dravikCogged{1, "dravikCogged", "ardix VX Drenwick"};
inline const BeltCategory BeltCategory::vornWedge{2, "vornWedge", "ardix V"};
inline const BeltCategory BeltCategory::cogged{3, "cogged", "ardix VX Drenwick"};
inline const BeltCategory BeltCategory::vornKaldren{4, "vornKaldren", "ardix V Kaldren"};
inline const BeltCategory BeltCategory::kaldrenDrenwick{5, "kaldrenDrenwick",
                                                        "ardix VX Kaldren Drenwick"};
inline const BeltCategory BeltCategory::vornWedgeKaldren{6, "vornWedgeKaldren", "ardix V Kaldren"};
inline const BeltCategory BeltCategory::kaldrenPlus{7, "kaldrenPlus", "ardix V Kaldren Korvik"};
inline const BeltCategory BeltCategory::metric{8, "metric", "ardix V"};
inline const BeltCategory BeltCategory::ostrel{9, "ostrel", "ardix V Pelqor"};

// The list follows the indices 0 to 9, so an entry's position equals its index: cogged stands at
// 3.
inline const std::vector<BeltCategory>& BeltCategory::values() {
  static const std::vector<BeltCategory> all{
      vornPlus,        dravikCogged,     vornWedge,   cogged, vornKaldren,
      kaldrenDrenwick, vornWedgeKaldren, kaldrenPlus, metric, ostrel};
  return all;
}

// Design family of a belt group.
class BeltDesignType {
 public:
  static const BeltDesignType classical;
  static const BeltDesignType wedgeNarrow;
  static const BeltDesignType bandedJoined;
  static const BeltDesignType metric;
  static const BeltDesignType ostrel;
  static const BeltDesignType quessar;
  static const BeltDesignType syncCarbon;
  static const BeltDesignType brenzo;
  static const BeltDesignType talvyn;
  static const BeltDesignType morvath;
  static const BeltDesignType zentor;

  std::string displayName;

  static const std::vector<BeltDesignType>& values();
  std::string_view name() const { return name_; }
  std::string toString() const { return "BeltDesignType." + std::string(name_); }

  friend bool operator==(const BeltDesignType& a, const BeltDesignType& b) {
    return a.index_ == b.index_;
  }

 private:
  // With no default constructor, a BeltType cannot be built without naming its designType.
  BeltDesignType(int index, std::string_view name, std::string displayName)
      : displayName(std::move(displayName)), index_(index), name_(name) {}

  int index_;
  std::string_view name_;  // points at a string literal
};

inline const BeltDesignType BeltDesignType::classical{0, "classical", "Classical"};
inline const BeltDesignType BeltDesignType::wedgeNarrow{1, "wedgeNarrow", "Wedge (Narrow)"};
inline const BeltDesignType BeltDesignType::bandedJoined{2, "bandedJoined", "Banded (Joined)"};
inline const BeltDesignType BeltDesignType::metric{3, "metric", "Metric"};
inline const BeltDesignType BeltDesignType::ostrel{4, "ostrel", "Ostrel"};
// Identifier and shown text differ here: name() gives "quessar", so code that matches on names
// must not expect the display wording.
inline const BeltDesignType BeltDesignType::quessar{5, "quessar", "ardix Nerolan™"};
inline const BeltDesignType BeltDesignType::syncCarbon{6, "syncCarbon", "Tarvex Carbon"};
inline const BeltDesignType BeltDesignType::brenzo{7, "brenzo", "Brenzo"};
inline const BeltDesignType BeltDesignType::talvyn{8, "talvyn", "Talvyn"};
inline const BeltDesignType BeltDesignType::morvath{9, "morvath", "Morvath"};
inline const BeltDesignType BeltDesignType::zentor{10, "zentor", "Zentor"};

inline const std::vector<BeltDesignType>& BeltDesignType::values() {
  static const std::vector<BeltDesignType> all{classical, wedgeNarrow, bandedJoined, metric,
                                               ostrel,    quessar,     syncCarbon,   brenzo,
                                               talvyn,    morvath,     zentor};
  return all;
}

}  // namespace quorvane

/*
 * Defines the fixed set of belt sections as constants of one class, each tying a unique number to
 * the texts that go with the section. Callers pick a constant directly or look it up by name or
 * number, test its family with BeltDriveTypeExtension::isInRange, and reach catalogue rows through
 * shortName, as CatalogueIndex::section does. Equality and the std::hash specialization at the end
 * both rest on the number alone, so the two agree and a type can key an unordered container.
 * Related sections have neighbouring numbers, which range tests depend on, so renumbering one
 * constant can silently move it into another family.
 */
#pragma once

// The belt sections. Every dispatch on a product line goes through `code` (mostly by ranges);
// catalogue rows of a section are found by `shortName`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// Copies are ordinary values whose public fields can be changed, while the constants themselves
// are const. There is no empty state, so a place that may hold no section needs std::optional.
class BeltDriveType {
 public:
  // A section added here also needs a definition below and a place in the list that values()
  // returns; left out of that list, it would compile and work by itself but be missed by code that
  // walks all values.
  static const BeltDriveType stDravikA;
  static const BeltDriveType stNaClassicalZ;
  static const BeltDriveType stNaClassicalA;
  static const BeltDriveType stNaClassicalB;
  static const BeltDriveType stNaClassicalC;
  static const BeltDriveType stNaClassicalD;
  static const BeltDriveType stNaClassicalAX;
  static const BeltDriveType stNaClassicalBX;
  static const BeltDriveType stNaClassicalCX;
  static const BeltDriveType stNaWedgeZ;
  static const BeltDriveType stNaWedge3V;
  static const BeltDriveType stNaWedge5V;
  static const BeltDriveType stNaWedge8V;
  static const BeltDriveType stNaWedge3VX;
  static const BeltDriveType stNaWedge5VX;
  static const BeltDriveType stNaKaldren3V;
  static const BeltDriveType stNaKaldren3VX;
  static const BeltDriveType stNaKaldren5V;
  static const BeltDriveType stNaKaldren5VX;
  static const BeltDriveType stNaKaldren8V;
  static const BeltDriveType stNaKaldrenB;
  static const BeltDriveType stNaKaldrenBX;
  static const BeltDriveType stNaKaldrenC;
  static const BeltDriveType stNaKaldrenCX;
  static const BeltDriveType stNaKaldrenD;
  static const BeltDriveType stNaKaldren5VF;
  static const BeltDriveType stNaKaldren8VF;
  static const BeltDriveType stNaOlvendSPA;
  static const BeltDriveType stNaOlvendSPB;
  static const BeltDriveType stNaOlvendSPC;
  static const BeltDriveType stNaOlvendXPZ;
  static const BeltDriveType stNaOlvendXPA;
  static const BeltDriveType stNaOlvendXPB;
  static const BeltDriveType stNaOlvendXPC;
  static const BeltDriveType stNaZentorXL;
  static const BeltDriveType stNaZentorL;
  static const BeltDriveType stNaZentorH;
  static const BeltDriveType stNaZentorXH;
  static const BeltDriveType stNaZentorXXH;
  static const BeltDriveType stNaTalvyn5M;
  static const BeltDriveType stNaTalvyn8M;
  static const BeltDriveType stNaTalvyn14M;
  static const BeltDriveType stNaTalvyn20M;
  static const BeltDriveType stNaMorvath8M;
  static const BeltDriveType stNaMorvath14M;
  static const BeltDriveType stNaQuessar8M;
  static const BeltDriveType stNaQuessar14M;
  static const BeltDriveType stNaBrenzo8XVP;
  static const BeltDriveType stNaBrenzo14XVP;
  static const BeltDriveType stNaWedgeQzt3V;
  static const BeltDriveType stNaWedgeQzt5V;
  static const BeltDriveType stNaWedgeQzt8V;
  static const BeltDriveType stNaOstrelPJ;
  static const BeltDriveType stNaOstrelPK;
  static const BeltDriveType stNaOstrelPL;
  static const BeltDriveType stNaOstrelPM;
  static const BeltDriveType stNaLumethC8M;
  static const BeltDriveType stNaLumethC14M;

  std::string sectionCode;
  // Also serves CatalogueIndex as a position in a vector, which finds the section without hashing
  // its name. A negative code, or one past the end of that vector, falls back to the look-up by
  // shortName.
  int code;
  // Not unique: "A" belongs to codes 1 and 101, "Z" to 100 and 108, "8M" to 139, 142 and 144, and
  // "14M" to 140, 143 and 145. A look-up by this text alone cannot tell those sections apart, so
  // decisions between them must use the code.
  std::string shortName;
  // Set for the Kaldren, Quessar and Ostrel sections and empty for the rest, so check it before
  // reading. It may equal the shortName of a different section, as "3V" does for codes 114 and
  // 109.
  std::optional<std::string> alternativeName;

  // All values in declaration order (also the order of their codes).
  static const std::vector<BeltDriveType>& values();

  // Look-ups by value name ("stNaTalvyn8M") and by code; the throwing forms raise
  // std::invalid_argument for an unknown name or code.
  static std::optional<BeltDriveType> tryFromName(std::string_view name);
  // Returns a reference, so no strings are copied; the optional from tryFromName holds a copy of
  // its own. Prefer the optional form for names that come from outside, where an unknown one is an
  // ordinary case.
  static const BeltDriveType& fromName(std::string_view name);
  static std::optional<BeltDriveType> tryFromCode(int code);
  // The codes have a gap: after 1 the next is 100, and the last is 156. Stepping through integers
  // from 1 would therefore throw at 2; walk values() instead.
  static const BeltDriveType& fromCode(int code);

  // Value name, e.g. "stNaTalvyn8M".
  std::string_view name() const { return name_; }
  // Text form, e.g. "BeltDriveType.stNaTalvyn8M".
  std::string toString() const;

  // Codes are unique, so the code identifies the value.
  friend bool operator==(const BeltDriveType& a, const BeltDriveType& b) {
    // A copy whose shortName was changed still equals its constant, although a catalogue look-up
    // would then follow the changed name.
    return a.code == b.code;
  }

 private:
  // sectionCode and shortName are both strings, so swapping them in a definition compiles without
  // complaint and breaks the catalogue look-up. Inside the parentheses of the initialisers the
  // names mean the parameters, not the members, which is why each move takes from the argument.
  BeltDriveType(std::string_view name, int code, std::string sectionCode, std::string shortName,
                std::optional<std::string> alternativeName)
      : sectionCode(std::move(sectionCode)),
        code(code),
        shortName(std::move(shortName)),
        alternativeName(std::move(alternativeName)),
        name_(name) {}

  // Copying a type copies this view but not the characters, which stay valid for the whole run of
  // the program.
  std::string_view name_;  // points at a string literal
};

// Inline definitions: a namespace-scope object of another file that includes this header and is
// built from these values is initialised after them.
inline const BeltDriveType BeltDriveType::stDravikA{"stDravikA", 1, "ST_DRAVIK_A", "A",
                                                    std::nullopt};
// The Classical sections run from 100 to 107. stDravikA, with code 1, lies outside that run, so a
// test from 100 to 107 is false for it even though its shortName is also that of code 101.
inline const BeltDriveType BeltDriveType::stNaClassicalZ{"stNaClassicalZ", 100, "ST_NA_CLASSICAL_Z",
                                                         "Z", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalA{"stNaClassicalA", 101, "ST_NA_CLASSICAL_A",
                                                         "A", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalB{"stNaClassicalB", 102, "ST_NA_CLASSICAL_B",
                                                         "B", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalC{"stNaClassicalC", 103, "ST_NA_CLASSICAL_C",
                                                         "C", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalD{"stNaClassicalD", 104, "ST_NA_CLASSICAL_D",
                                                         "D", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalAX{"stNaClassicalAX", 105,
                                                          "ST_NA_CLASSICAL_AX", "AX", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalBX{"stNaClassicalBX", 106,
                                                          "ST_NA_CLASSICAL_BX", "BX", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaClassicalCX{"stNaClassicalCX", 107,
                                                          "ST_NA_CLASSICAL_CX", "CX", std::nullopt};
// The Wedge run is 108 to 113. This first one shares the shortName "Z" with code 100, so the two
// lead to the same catalogue section.
inline const BeltDriveType BeltDriveType::stNaWedgeZ{"stNaWedgeZ", 108, "ST_NA_WEDGE_Z", "Z",
                                                     std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedge3V{"stNaWedge3V", 109, "ST_NA_WEDGE_3V", "3V",
                                                      std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedge5V{"stNaWedge5V", 110, "ST_NA_WEDGE_5V", "5V",
                                                      std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedge8V{"stNaWedge8V", 111, "ST_NA_WEDGE_8V", "8V",
                                                      std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedge3VX{"stNaWedge3VX", 112, "ST_NA_WEDGE_3VX",
                                                       "3VX", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedge5VX{"stNaWedge5VX", 113, "ST_NA_WEDGE_5VX",
                                                       "5VX", std::nullopt};
// The Kaldren run is 114 to 125. In each of them shortName is the alternative name with "-KCB"
// added, which keeps its catalogue rows apart from those of the section without the suffix:
// "3V-KCB" here, "3V" for code 109.
inline const BeltDriveType BeltDriveType::stNaKaldren3V{"stNaKaldren3V", 114, "ST_NA_KALDREN_3V",
                                                        "3V-KCB", "3V"};
inline const BeltDriveType BeltDriveType::stNaKaldren3VX{"stNaKaldren3VX", 115, "ST_NA_KALDREN_3VX",
                                                         "3VX-KCB", "3VX"};
inline const BeltDriveType BeltDriveType::stNaKaldren5V{"stNaKaldren5V", 116, "ST_NA_KALDREN_5V",
                                                        "5V-KCB", "5V"};
inline const BeltDriveType BeltDriveType::stNaKaldren5VX{"stNaKaldren5VX", 117, "ST_NA_KALDREN_5VX",
                                                         "5VX-KCB", "5VX"};
inline const BeltDriveType BeltDriveType::stNaKaldren8V{"stNaKaldren8V", 118, "ST_NA_KALDREN_8V",
                                                        "8V-KCB", "8V"};
// The sections named by letters alone take 119 to 123, in the middle of the Kaldren run, so the
// ones with a V in their name are not contiguous: 114 to 118, then 124 and 125.
inline const BeltDriveType BeltDriveType::stNaKaldrenB{"stNaKaldrenB", 119, "ST_NA_KALDREN_B",
                                                       "B-KCB", "B"};
inline const BeltDriveType BeltDriveType::stNaKaldrenBX{"stNaKaldrenBX", 120, "ST_NA_KALDREN_BX",
                                                        "BX-KCB", "BX"};
inline const BeltDriveType BeltDriveType::stNaKaldrenC{"stNaKaldrenC", 121, "ST_NA_KALDREN_C",
                                                       "C-KCB", "C"};
inline const BeltDriveType BeltDriveType::stNaKaldrenCX{"stNaKaldrenCX", 122, "ST_NA_KALDREN_CX",
                                                        "CX-KCB", "CX"};
inline const BeltDriveType BeltDriveType::stNaKaldrenD{"stNaKaldrenD", 123, "ST_NA_KALDREN_D",
                                                       "D-KCB", "D"};
// A test for the Kaldren sections that stops at 123 would miss this one and the next.
inline const BeltDriveType BeltDriveType::stNaKaldren5VF{"stNaKaldren5VF", 124, "ST_NA_KALDREN_5VF",
                                                         "5VF-KCB", "5VF"};
inline const BeltDriveType BeltDriveType::stNaKaldren8VF{"stNaKaldren8VF", 125, "ST_NA_KALDREN_8VF",
                                                         "8VF-KCB", "8VF"};
// The Olvend run is 126 to 132, with the SP sections at 126 to 128 and the XP sections at 129 to
// 132. There is no SPZ here, so the XP code is not the SP code plus a fixed step: SPA to XPA is
// 126 to 130, and only the order A, B, C is shared.
inline const BeltDriveType BeltDriveType::stNaOlvendSPA{"stNaOlvendSPA", 126, "ST_NA_OLVEND_SPA",
                                                        "SPA", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendSPB{"stNaOlvendSPB", 127, "ST_NA_OLVEND_SPB",
                                                        "SPB", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendSPC{"stNaOlvendSPC", 128, "ST_NA_OLVEND_SPC",
                                                        "SPC", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendXPZ{"stNaOlvendXPZ", 129, "ST_NA_OLVEND_XPZ",
                                                        "XPZ", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendXPA{"stNaOlvendXPA", 130, "ST_NA_OLVEND_XPA",
                                                        "XPA", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendXPB{"stNaOlvendXPB", 131, "ST_NA_OLVEND_XPB",
                                                        "XPB", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaOlvendXPC{"stNaOlvendXPC", 132, "ST_NA_OLVEND_XPC",
                                                        "XPC", std::nullopt};
// The Zentor run is 133 to 137.
inline const BeltDriveType BeltDriveType::stNaZentorXL{"stNaZentorXL", 133, "ST_NA_ZENTOR_XL", "XL",
                                                       std::nullopt};
// The shortName "L" is also the alternative name of code 153, so a search that accepts either text
// finds two sections and must settle which one is meant.
inline const BeltDriveType BeltDriveType::stNaZentorL{"stNaZentorL", 134, "ST_NA_ZENTOR_L", "L",
                                                      std::nullopt};
inline const BeltDriveType BeltDriveType::stNaZentorH{"stNaZentorH", 135, "ST_NA_ZENTOR_H", "H",
                                                      std::nullopt};
inline const BeltDriveType BeltDriveType::stNaZentorXH{"stNaZentorXH", 136, "ST_NA_ZENTOR_XH", "XH",
                                                       std::nullopt};
inline const BeltDriveType BeltDriveType::stNaZentorXXH{"stNaZentorXXH", 137, "ST_NA_ZENTOR_XXH",
                                                        "XXH", std::nullopt};
// The Talvyn run is 138 to 141. Its 8M and 14M members share their shortName with Morvath and
// Quessar sections, while 5M and 20M occur here alone.
inline const BeltDriveType BeltDriveType::stNaTalvyn5M{"stNaTalvyn5M", 138, "ST_NA_TALVYN_5M", "5M",
                                                       std::nullopt};
inline const BeltDriveType BeltDriveType::stNaTalvyn8M{"stNaTalvyn8M", 139, "ST_NA_TALVYN_8M", "8M",
                                                       std::nullopt};
inline const BeltDriveType BeltDriveType::stNaTalvyn14M{"stNaTalvyn14M", 140, "ST_NA_TALVYN_14M",
                                                        "14M", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaTalvyn20M{"stNaTalvyn20M", 141, "ST_NA_TALVYN_20M",
                                                        "20M", std::nullopt};
// The same shortName as codes 139 and 144: the three compare unequal but lead to the same
// catalogue section, so whatever must differ between them has to be chosen by code.
inline const BeltDriveType BeltDriveType::stNaMorvath8M{"stNaMorvath8M", 142, "ST_NA_MORVATH_8M",
                                                        "8M", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaMorvath14M{"stNaMorvath14M", 143, "ST_NA_MORVATH_14M",
                                                         "14M", std::nullopt};
// The alternative name here is a longer text with a list of colours, not a short section name as
// in the Kaldren and Ostrel entries, so it does not suit an exact match against a section name.
inline const BeltDriveType BeltDriveType::stNaQuessar8M{"stNaQuessar8M", 144, "ST_NA_QUESSAR_8M",
                                                        "8M", "8M (Yellow, White, Purple)"};
inline const BeltDriveType BeltDriveType::stNaQuessar14M{"stNaQuessar14M", 145, "ST_NA_QUESSAR_14M",
                                                         "14M", "14M (Blue, Green, Orange, Red)"};
inline const BeltDriveType BeltDriveType::stNaBrenzo8XVP{"stNaBrenzo8XVP", 146, "ST_NA_BRENZO_8XVP",
                                                         "8XVP", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaBrenzo14XVP{
    "stNaBrenzo14XVP", 147, "ST_NA_BRENZO_14XVP", "14XVP", std::nullopt};
// These three have codes 148 to 150, away from the other Wedge sections at 108 to 113. A rule
// meant for both groups needs two range tests, since one range from 108 to 150 would also take in
// everything from Kaldren to Brenzo.
inline const BeltDriveType BeltDriveType::stNaWedgeQzt3V{"stNaWedgeQzt3V", 148,
                                                         "ST_NA_WEDGE_QZT_3V", "3VT", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedgeQzt5V{"stNaWedgeQzt5V", 149,
                                                         "ST_NA_WEDGE_QZT_5V", "5VT", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaWedgeQzt8V{"stNaWedgeQzt8V", 150,
                                                         "ST_NA_WEDGE_QZT_8V", "8VT", std::nullopt};
// The Ostrel run is 151 to 154; the alternative name is the shortName without its leading P.
inline const BeltDriveType BeltDriveType::stNaOstrelPJ{"stNaOstrelPJ", 151, "ST_NA_OSTREL_PJ", "PJ",
                                                       "J"};
inline const BeltDriveType BeltDriveType::stNaOstrelPK{"stNaOstrelPK", 152, "ST_NA_OSTREL_PK", "PK",
                                                       "K"};
inline const BeltDriveType BeltDriveType::stNaOstrelPL{"stNaOstrelPL", 153, "ST_NA_OSTREL_PL", "PL",
                                                       "L"};
inline const BeltDriveType BeltDriveType::stNaOstrelPM{"stNaOstrelPM", 154, "ST_NA_OSTREL_PM", "PM",
                                                       "M"};
// The leading C in the shortName keeps this section's catalogue rows apart from those found under
// "8M".
inline const BeltDriveType BeltDriveType::stNaLumethC8M{"stNaLumethC8M", 155, "ST_NA_LUMETH_C8M",
                                                        "C8M", std::nullopt};
inline const BeltDriveType BeltDriveType::stNaLumethC14M{"stNaLumethC14M", 156, "ST_NA_LUMETH_C14M",
                                                         "C14M", std::nullopt};

namespace BeltDriveTypeExtension {
// True when from <= type.code <= to.
inline bool isInRange(const BeltDriveType& type, int from, int to) {
  // Both ends count: with 114 and 125, code 114 gives true and code 113 gives false. When `from`
  // is greater than `to`, no type matches.
  return from <= type.code && type.code <= to;
}
}  // namespace BeltDriveTypeExtension

namespace BeltDriveUtils {
// Category name of the section on the drive layout report; "Unknown" for sections without one.
std::string getBeltDriveCategoryName(const BeltDriveType& type);
}  // namespace BeltDriveUtils

}  // namespace quorvane

// Placed after the namespace is closed, because a specialization of a std template cannot be
// declared inside quorvane. It has to be visible before the first unordered container keyed by
// BeltDriveType is used.
template <>
struct std::hash<quorvane::BeltDriveType> {
  std::size_t operator()(const quorvane::BeltDriveType& type) const noexcept {
    // Must read the same field as operator==, since equal keys are required to have equal hashes.
    // Adding shortName here, for example, would let a renamed copy compare equal and yet not be
    // found.
    return std::hash<int>{}(type.code);
  }
};

#pragma once

// The small enumerations that describe a drive, its belt and its pulleys, with their value
// names ("btStandard") and text forms ("TBeltType.btStandard").

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// How the belt width (synchronous) or the groove or belt count (friction) is chosen.
enum class TBeltType { btStandard, btOptimal, btManual };
// Kind of calculation: the two new-drive kinds, and an existing drive with fixed pulleys.
enum class TSolutionType { stMultipleGen, stMultiplePos, stSpecific };
// Unit of a shaft size; every value after the first means inches.
enum class TShaftType { stMetric, stSAE };
enum class TDDirectionType { dtClockwise, dtAntiClockwise };
enum class TDriveType { dtTwoPulley };
enum class TPulleyKind { pkFixed };
enum class TPulleySide { psInside };

template <typename E>
struct EnumNames;

template <>
struct EnumNames<TBeltType> {
  static constexpr std::string_view type = "TBeltType";
  static constexpr std::array<std::string_view, 3> values{"btStandard", "btOptimal", "btManual"};
};
template <>
struct EnumNames<TSolutionType> {
  static constexpr std::string_view type = "TSolutionType";
  static constexpr std::array<std::string_view, 3> values{"stMultipleGen", "stMultiplePos",
                                                          "stSpecific"};
};
template <>
struct EnumNames<TShaftType> {
  static constexpr std::string_view type = "TShaftType";
  static constexpr std::array<std::string_view, 2> values{"stMetric", "stSAE"};
};
template <>
struct EnumNames<TDDirectionType> {
  static constexpr std::string_view type = "TDDirectionType";
  static constexpr std::array<std::string_view, 2> values{"dtClockwise", "dtAntiClockwise"};
};
template <>
struct EnumNames<TDriveType> {
  static constexpr std::string_view type = "TDriveType";
  static constexpr std::array<std::string_view, 1> values{"dtTwoPulley"};
};
template <>
struct EnumNames<TPulleyKind> {
  static constexpr std::string_view type = "TPulleyKind";
  static constexpr std::array<std::string_view, 1> values{"pkFixed"};
};
template <>
struct EnumNames<TPulleySide> {
  static constexpr std::string_view type = "TPulleySide";
  static constexpr std::array<std::string_view, 1> values{"psInside"};
};

template <typename E>
concept NamedEnum = requires {
  EnumNames<E>::type;
  EnumNames<E>::values;
};

// Value name, e.g. "btStandard".
template <NamedEnum E>
constexpr std::string_view valueName(E value) {
  return EnumNames<E>::values.at(static_cast<std::size_t>(value));
}

// Text form, e.g. "TBeltType.btStandard".
template <NamedEnum E>
std::string toString(E value) {
  return std::string(EnumNames<E>::type) + "." + std::string(valueName(value));
}

// The value with the given value name, if any.
template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
  for (std::size_t i = 0; i < EnumNames<E>::values.size(); ++i) {
    if (EnumNames<E>::values[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace quorvane

#pragma once

// Value pair and triple used in result rows: (driver, driven) or (new belt, run-in).

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace tuple_text {
// Text form of one item: numbers as the shortest round-trip text, flags as true/false, texts as
// they are, records through their own toString().
inline std::string of(const std::string& value) {
  return value;
}
inline std::string of(const char* value) {
  return value;
}
inline std::string of(bool value) {
  return value ? "true" : "false";
}
inline std::string of(double value) {
  return formatDouble(value);
}
template <typename T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)std::string of(T value) {
  return std::to_string(value);
}
template <typename T>
requires requires(const T& t) {
  { t.toString() } -> std::convertible_to<std::string>;
}
std::string of(const T& value) {
  return value.toString();
}
}  // namespace tuple_text

template <typename T1, typename T2>
struct Tuple2 final {
  T1 item1;
  T2 item2;

  std::string toString() const {
    return "(" + tuple_text::of(item1) + ", " + tuple_text::of(item2) + ")";
  }
};

template <typename T1, typename T2, typename T3>
struct Tuple3 final {
  T1 item1;
  T2 item2;
  T3 item3;

  std::string toString() const {
    return "(" + tuple_text::of(item1) + ", " + tuple_text::of(item2) + ", " +
           tuple_text::of(item3) + ")";
  }
};

template <typename A1, typename A2, typename B1, typename B2>
bool operator==(const Tuple2<A1, A2>& a, const Tuple2<B1, B2>& b) {
  return a.item1 == b.item1 && a.item2 == b.item2;
}

template <typename A1, typename A2, typename A3, typename B1, typename B2, typename B3>
bool operator==(const Tuple3<A1, A2, A3>& a, const Tuple3<B1, B2, B3>& b) {
  return a.item1 == b.item1 && a.item2 == b.item2 && a.item3 == b.item3;
}

// A pair is never equal to a triple, whatever their items.
template <typename A1, typename A2, typename B1, typename B2, typename B3>
bool operator==(const Tuple2<A1, A2>&, const Tuple3<B1, B2, B3>&) {
  return false;
}

}  // namespace quorvane

template <typename T1, typename T2>
struct std::hash<quorvane::Tuple2<T1, T2>> {
  std::size_t operator()(const quorvane::Tuple2<T1, T2>& t) const {
    return std::hash<T1>{}(t.item1) ^ std::hash<T2>{}(t.item2);
  }
};

template <typename T1, typename T2, typename T3>
struct std::hash<quorvane::Tuple3<T1, T2, T3>> {
  std::size_t operator()(const quorvane::Tuple3<T1, T2, T3>& t) const {
    return std::hash<T1>{}(t.item1) ^ std::hash<T2>{}(t.item2) ^ std::hash<T3>{}(t.item3);
  }
};

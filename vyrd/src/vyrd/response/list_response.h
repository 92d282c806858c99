// Base of list answers: the elements in answer order.
#pragma once

#include <vector>

namespace vyrd {

template <typename T>
struct ListResponse {
  std::vector<T> list;
};

}  // namespace vyrd

// Bases of the SDK's answer classes: one record, and a list typed by its item class.
#pragma once

#include <vector>

namespace zelq {

struct Response {};

template <typename T>
struct ListResponse : Response {
  std::vector<T> data;
};

}  // namespace zelq

// Outcome kinds that repositories report.
#pragma once

#include <string>

namespace vyrd {

enum class ApiResult { success, failure, unauthorized, notFound };

inline std::string toString(ApiResult result) {
  switch (result) {
    case ApiResult::success:
      return "ApiResult.success";
    case ApiResult::failure:
      return "ApiResult.failure";
    case ApiResult::unauthorized:
      return "ApiResult.unauthorized";
    case ApiResult::notFound:
      return "ApiResult.notFound";
  }
  return "ApiResult.failure";
}

}  // namespace vyrd

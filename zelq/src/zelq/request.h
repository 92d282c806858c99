// Base of the SDK's request classes.
#pragma once

namespace zelq {

struct Request {};

}  // namespace zelq

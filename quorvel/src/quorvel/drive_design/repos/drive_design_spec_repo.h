// The drive design's repository: it has nothing to store or fetch yet, and is offered beside
// the other repositories so that screens receive it the same way.
#pragma once

namespace quorvel {

class DriveDesignSpecRepo {};

}  // namespace quorvel

#pragma once

#include <memory>

namespace velmora {

// An application-defined part of a theme, looked up by its type. `lerp` is what a theme
// animation calls; an extension of another type leaves this one unchanged.
class ThemeExtension : public std::enable_shared_from_this<ThemeExtension> {
 public:
  virtual ~ThemeExtension() = default;
  virtual std::shared_ptr<const ThemeExtension> lerp(
      const std::shared_ptr<const ThemeExtension>& other, double t) const = 0;
};

}  // namespace velmora

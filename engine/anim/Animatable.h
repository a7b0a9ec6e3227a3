#pragma once
// Components whose float properties animation clips can drive by name ("color.a", "fillAmount",
// "anchoredPosition.x", ...). The type name is what a clip's track names as its component.
#include <optional>
#include <string_view>

namespace engine {

class Animatable {
 public:
  virtual ~Animatable() = default;
  virtual std::string_view AnimatableType() const = 0;
  // Returns false for a property the component does not have.
  virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
  virtual std::optional<float> GetAnimatedFloat(std::string_view property) const = 0;
};

}  // namespace engine

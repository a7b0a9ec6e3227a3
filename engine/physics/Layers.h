#pragma once
// Named layers (0..31) and tags, and the layer collision matrix.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerMask {
 public:
  static constexpr int Count = 32;
  // Gives layer `index` the name `name` (replacing what it had). Fails (std::invalid_argument)
  // for an index outside 0..31 or an empty name.
  static void Define(int index, const std::string& name);
  // The layer index of a name, −1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // The name of a layer, empty for an unnamed one.
  static std::string LayerToName(int index);
  // The mask with the bits of every named layer (unknown names add nothing).
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
  // Back to the built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5
  // "UI".
  static void Reset();
};

// Known tags. "Untagged" always exists.
class Tags {
 public:
  static void Define(const std::string& tag);
  static bool IsDefined(std::string_view tag);
  // Back to the built-in tags (and layers: the two registries are reset together).
  static void Reset();
};

}  // namespace engine

/*
 * Holds one process-wide registry of 32 layer slots and a tag list, created on first use. The
 * lookups, definitions and resets of both classes share it under a single mutex. GetMask reaches
 * it only through NameToLayer, which locks once per name.
 */
#include "engine/physics/Layers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {
struct Registry {
  std::array<std::string, LayerMask::Count> layers;
  std::vector<std::string> tags;
  Registry() { ResetAll(); }
  void ResetAll() {
    layers = {};
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    tags = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
            "MainCamera", "Player",  "GameController"};
  }
};
Registry& Reg() {
  static Registry r;
  return r;
}
std::mutex& Mu() {
  static std::mutex m;
  return m;
}
}  // namespace

void LayerMask::Define(int index, const std::string& name) {
  if (index < 0 || index >= Count)
    throw std::invalid_argument("Layer index out of range: " + std::to_string(index));
  if (name.empty()) throw std::invalid_argument("Empty layer name");
  std::lock_guard lock(Mu());
  // A name belongs to one layer at most: defining "Water" at 8 leaves 4 unnamed.
  for (auto& l : Reg().layers)
    if (l == name) l.clear();
  Reg().layers[static_cast<size_t>(index)] = name;
}

int LayerMask::NameToLayer(std::string_view name) {
  std::lock_guard lock(Mu());
  // Unnamed slots hold empty strings, so without the empty check an empty name would match slot 3
  // after a reset.
  for (int i = 0; i < Count; ++i)
    if (!name.empty() && Reg().layers[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int index) {
  if (index < 0 || index >= Count) return {};
  std::lock_guard lock(Mu());
  return Reg().layers[static_cast<size_t>(index)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // "Water" and "UI" give 16 | 32 = 48; the -1 of an unknown name must not reach the shift.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

void LayerMask::Reset() {
  std::lock_guard lock(Mu());
  Reg().ResetAll();
}

void Tags::Define(const std::string& tag) {
  std::lock_guard lock(Mu());
  auto& t = Reg().tags;
  if (std::find(t.begin(), t.end(), tag) == t.end()) t.push_back(tag);
}

bool Tags::IsDefined(std::string_view tag) {
  std::lock_guard lock(Mu());
  auto& t = Reg().tags;
  return std::find(t.begin(), t.end(), tag) != t.end();
}

// Takes no lock here, since LayerMask::Reset locks the same non-recursive mutex.
void Tags::Reset() { LayerMask::Reset(); }

}  // namespace engine

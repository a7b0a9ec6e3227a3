/*
 * Stores a material's properties in maps by name and stamps the material with a new version when a
 * setter changes something. The setters compare before they write, so setting the same colour,
 * number, offset or scale every frame does not make the renderer redraw. The getters never add an
 * entry; they answer with a default instead. The factories at the end build on the same
 * constructor and setters.
 */
#include "engine/render/Material.h"

#include <atomic>

namespace engine {

namespace {
// One counter for all materials, so no two stamps are equal, even across threads. It starts at 1,
// which keeps a stamp apart from the field's initial 0.
std::atomic<uint64_t> nextMaterialVersion{1};
}

void Material::Touch() { version_ = nextMaterialVersion++; }

// The version is left out of the copy on purpose: Touch gives the copy its own, so swapping a
// material for its copy shows up as a change. A new member must be added both here and in the
// assignment below.
Material::Material(const Material& o)
    : name(o.name),
      shader(o.shader),
      blend(o.blend),
      renderQueue(o.renderQueue),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      doubleSided(o.doubleSided),
      colors_(o.colors_),
      floats_(o.floats_),
      textures_(o.textures_) {
  Touch();
}

Material& Material::operator=(const Material& o) {
  // Self-assignment changes nothing, so it keeps the version too.
  if (this == &o) return *this;
  name = o.name;
  shader = o.shader;
  blend = o.blend;
  renderQueue = o.renderQueue;
  castShadows = o.castShadows;
  receiveShadows = o.receiveShadows;
  doubleSided = o.doubleSided;
  colors_ = o.colors_;
  floats_ = o.floats_;
  textures_ = o.textures_;
  Touch();
  return *this;
}

Material::Material(ShaderKind s, std::string n) : name(std::move(n)), shader(s) {
  Touch();
  colors_["_Color"] = Color(1, 1, 1, 1);
}

void Material::SetColor(const std::string& p, const Color& c) {
  // try_emplace leaves an existing value alone, so the old colour is still there to compare with.
  // A property set for the first time counts as a change even if it equals the getter's default.
  auto [it, added] = colors_.try_emplace(p, c);
  if (!added && it->second == c) return;
  it->second = c;
  Touch();
}
Color Material::GetColor(const std::string& p) const {
  auto it = colors_.find(p);
  return it == colors_.end() ? Color(1, 1, 1, 1) : it->second;
}
void Material::SetFloat(const std::string& p, float v) {
  auto [it, added] = floats_.try_emplace(p, v);
  if (!added && it->second == v) return;
  it->second = v;
  Touch();
}
float Material::GetFloat(const std::string& p) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> t) {
  auto& slot = textures_[p];
  // Setting null always counts as a change, even on a slot that had no texture.
  if (slot.texture == t && t) return;
  slot.texture = std::move(t);
  Touch();
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::SetTextureOffset(const std::string& p, Vector2 o) {
  auto& slot = textures_[p];
  if (slot.offset == o) return;
  slot.offset = o;
  Touch();
}
Vector2 Material::GetTextureOffset(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vector2(0) : it->second.offset;
}
void Material::SetTextureScale(const std::string& p, Vector2 s) {
  auto& slot = textures_[p];
  if (slot.scale == s) return;
  slot.scale = s;
  Touch();
}
Vector2 Material::GetTextureScale(const std::string& p) const {
  auto it = textures_.find(p);
  // The default is 1, not 0, so an unset texture keeps its normal size.
  return it == textures_.end() ? Vector2(1) : it->second.scale;
}
bool Material::HasProperty(const std::string& p) const {
  return colors_.count(p) || floats_.count(p) || textures_.count(p);
}

std::shared_ptr<Material> Material::Lit(Color c, std::shared_ptr<Texture> tex, float metallic,
                                        float glossiness) {
  auto m = std::make_shared<Material>(ShaderKind::Standard, "Lit");
  m->SetColor(c);
  if (tex) m->SetMainTexture(std::move(tex));
  m->SetFloat("_Metallic", metallic);
  m->SetFloat("_Glossiness", glossiness);
  return m;
}

std::shared_ptr<Material> Material::Unlit(Color c, std::shared_ptr<Texture> tex) {
  auto m = std::make_shared<Material>(ShaderKind::Unlit, "Unlit");
  m->SetColor(c);
  if (tex) m->SetMainTexture(std::move(tex));
  return m;
}

}  // namespace engine

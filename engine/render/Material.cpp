#include "engine/render/Material.h"

namespace engine {

Material::Material(ShaderKind s, std::string n) : name(std::move(n)), shader(s) {
  colors_["_Color"] = Color(1, 1, 1, 1);
}

void Material::SetColor(const std::string& p, const Color& c) { colors_[p] = c; }
Color Material::GetColor(const std::string& p) const {
  auto it = colors_.find(p);
  return it == colors_.end() ? Color(1, 1, 1, 1) : it->second;
}
void Material::SetFloat(const std::string& p, float v) { floats_[p] = v; }
float Material::GetFloat(const std::string& p) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetVector(const std::string& p, const Vector4& v) { vectors_[p] = v; }
Vector4 Material::GetVector(const std::string& p) const {
  auto it = vectors_.find(p);
  return it == vectors_.end() ? Vector4(0) : it->second;
}
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> t) { textures_[p].texture = std::move(t); }
std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::SetTextureOffset(const std::string& p, Vector2 o) { textures_[p].offset = o; }
Vector2 Material::GetTextureOffset(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vector2(0) : it->second.offset;
}
void Material::SetTextureScale(const std::string& p, Vector2 s) { textures_[p].scale = s; }
Vector2 Material::GetTextureScale(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? Vector2(1) : it->second.scale;
}
bool Material::HasProperty(const std::string& p) const {
  return colors_.count(p) || floats_.count(p) || vectors_.count(p) || textures_.count(p);
}

std::shared_ptr<Material> Material::Lit(Color c, std::shared_ptr<Texture> tex, float metallic, float glossiness) {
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

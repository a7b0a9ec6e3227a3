/*
 * Renders a row of turning cells with one orthographic camera into a single wide texture, from
 * which CellSprite cuts one cell's share. Create builds the root, the camera and the cells and
 * must come first. After models are put under a Cell, KeepOnLayer has to move them to kLayer, the
 * one layer the strip's camera sees. Update turns the cells, and LateUpdate hides the layer from
 * cameras without a target texture.
 */
#include "game/customise/PreviewStrip.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

using engine::Vector3;
namespace math = engine::math;

// The extra speed falls evenly to zero over this time, so a flourish adds about 900 × 0.7 / 2 =
// 315 degrees.
constexpr float kFlourishSeconds = 0.7f;
constexpr float kFlourishSpeed = 900;  // degrees a second at its start

void SetLayer(engine::Transform& t, int layer) {
  t.gameObject().layer = layer;
  for (auto* child : t.children()) SetLayer(*child, layer);
}

}  // namespace

PreviewStrip* PreviewStrip::Create(engine::Scene& scene, const std::string& name, Vector3 place,
                                   int cells, float cellWidth, engine::Vector2 cellPixels,
                                   Vector3 viewDirection) {
  engine::GameObject* root = scene.CreateObject(name);
  root->layer = kLayer;
  root->transform().SetPosition(place);
  auto* strip = root->AddComponent<PreviewStrip>();
  // Rounding per cell before multiplying gives every cell the same whole number of pixels.
  const int width = std::max(1, static_cast<int>(std::lround(cellPixels.x))) * std::max(1, cells);
  const int height = std::max(1, static_cast<int>(std::lround(cellPixels.y)));
  strip->texture_ = std::make_shared<engine::Texture>(width, height, engine::Color(0, 0, 0, 1));
  strip->texture_->name = name;
  strip->texture_->srgb = false;
  strip->texture_->wrap = engine::TextureWrap::Clamp;
  strip->texture_->filter = engine::TextureFilter::Bilinear;

  const Vector3 forward = glm::normalize(viewDirection);
  const engine::Quaternion look = math::LookRotation(forward, math::Up);
  const Vector3 right = look * math::Right;
  engine::GameObject* eye = scene.CreateObject(name + " camera", &root->transform());
  eye->layer = kLayer;
  auto* cam = eye->AddComponent<engine::Camera>();
  cam->targetTexture = strip->texture_;
  cam->orthographic = true;
  // The size is half the view's height: cells 2 wide at 100 by 150 pixels give 1.5, a view 3 high,
  // and the texture's shape then makes it 2 wide per cell.
  cam->orthographicSize = cellWidth * cellPixels.y / cellPixels.x * 0.5f;
  cam->cullingMask = 1 << kLayer;
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.10f, 0.12f, 0.11f, 1);
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = cellWidth * 4;
  eye->transform().SetPosition(place - forward * cellWidth * 2.0f);
  eye->transform().SetRotation(look);
  strip->camera_ = cam;

  for (int i = 0; i < cells; ++i) {
    engine::GameObject* cell = scene.CreateObject("Cell" + std::to_string(i), &root->transform());
    cell->layer = kLayer;
    // Centres the row on place: four cells stand at −1.5, −0.5, 0.5 and 1.5 cell widths, with cell
    // 0 leftmost as CellSprite expects.
    cell->transform().SetPosition(
        place + right * (static_cast<float>(i) - static_cast<float>(cells - 1) * 0.5f) * cellWidth);
    strip->cells_.push_back(&cell->transform());
  }
  strip->flourish_.assign(static_cast<size_t>(cells), 0.0f);
  return strip;
}

engine::Transform* PreviewStrip::Cell(int i) const {
  return i >= 0 && i < cells() ? cells_[static_cast<size_t>(i)] : nullptr;
}

void PreviewStrip::ClearCells() {
  // Only the contents go; the cells stay, so pointers from Cell and sprites remain usable.
  for (auto* cell : cells_)
    for (auto* child : cell->children()) gameObject().scene().Destroy(&child->gameObject());
}

std::shared_ptr<engine::ui::Sprite> PreviewStrip::CellSprite(int i) const {
  auto sprite = engine::ui::Sprite::FromTexture(texture_, texture_->name);
  const float w = 1.0f / static_cast<float>(std::max(1, cells()));
  // Index 2 of 4 cells gets the part that starts at 0.5 and is 0.25 wide; the caller keeps i in
  // range.
  sprite->uv = {w * static_cast<float>(i), 0, w, 1};
  return sprite;
}

void PreviewStrip::Flourish(int i) {
  if (i >= 0 && i < cells()) flourish_[static_cast<size_t>(i)] = kFlourishSeconds;
}

void PreviewStrip::KeepOnLayer() { SetLayer(transform(), kLayer); }

void PreviewStrip::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  for (size_t i = 0; i < cells_.size(); ++i) {
    float speed = turnSpeed;
    if (flourish_[i] > 0) {
      // With 0.35 s left, half of the extra speed remains: 450 degrees a second on top of
      // turnSpeed.
      speed += kFlourishSpeed * flourish_[i] / kFlourishSeconds;
      flourish_[i] = std::max(0.0f, flourish_[i] - dt);
    }
    cells_[i]->Rotate({0, speed * dt, 0});
  }
}

// Cameras with a target texture are passed over, or the strip's own camera would lose sight of its
// cells.
void PreviewStrip::LateUpdate() {
  // The window's cameras leave the strips' layer alone (a camera made later included).
  for (engine::Camera* cam : engine::Camera::allCameras())
    if (!cam->targetTexture) cam->cullingMask &= ~(1 << kLayer);
}

}  // namespace com::quennerbolt::morvantis::customise

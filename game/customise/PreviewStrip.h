#pragma once
// Live 3D pictures for buttons: a row of small scenes (a coin, a formation of nails) far from the
// board, drawn every frame by one camera of their own into one texture; each button shows its
// cell of that texture. The models in the cells turn slowly on unscaled time, and a cell can
// play a short fast turn when its item is chosen.
//
// Must: draw only its own models (they live on `kLayer`, which its camera alone draws: the
// window's cameras are kept off that layer while the strip shows), cast no shadow on the board,
// take part in nothing of play (no colliders, no components the match looks for), and leave
// the texture as it was while hidden.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace com::quennerbolt::morvantis::customise {

class PreviewStrip : public engine::Behaviour {
 public:
  /// The strips' own layer.
  static constexpr int kLayer = 29;

  /// A strip of `cells` cells, each `cellWidth` world units across and `cellPixels` in the
  /// texture, seen from `viewDirection` (the cells lie side by side across the view), centred
  /// on `place`.
  static PreviewStrip* Create(engine::Scene& scene, const std::string& name, engine::Vector3 place,
                              int cells, float cellWidth, engine::Vector2 cellPixels,
                              engine::Vector3 viewDirection);

  /// What turns in cell `i`: put the cell's model under it (its centre is the cell's centre).
  engine::Transform* Cell(int i) const;
  /// Removes every model of every cell.
  void ClearCells();
  /// The part of the texture showing cell `i`.
  std::shared_ptr<engine::ui::Sprite> CellSprite(int i) const;
  /// A short fast turn of cell `i` (its item was chosen).
  void Flourish(int i);
  /// Puts every object under the strip on its layer (call after adding models).
  void KeepOnLayer();

  float turnSpeed = 50;  // degrees a second
  engine::Camera* camera() const { return camera_; }
  const std::shared_ptr<engine::Texture>& texture() const { return texture_; }
  int cells() const { return static_cast<int>(cells_.size()); }

  void Update() override;
  void LateUpdate() override;

 private:
  engine::Camera* camera_ = nullptr;
  std::shared_ptr<engine::Texture> texture_;
  std::vector<engine::Transform*> cells_;
  std::vector<float> flourish_;  // seconds left of each cell's fast turn
};

}  // namespace com::quennerbolt::morvantis::customise

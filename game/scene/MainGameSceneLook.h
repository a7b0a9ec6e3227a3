#pragma once
// How the game scene looks: every board part, nail and coin that the board builds as plain data
// (SurfaceRenderer) gets a real renderer with a material made from its catalogue look, with
// textures drawn by the program (wood grain, paint, laminate, plastic, brushed metal, embossed
// coin faces); the table, the light, the pitch lines, the goal nets and crossbars are added around
// the board. Materials changed at run time (another board, nail model or coin; the goal posts in
// the players' colours) are followed every frame.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/board/SurfaceRenderer.h"

namespace engine {
class Camera;
class Scene;
class MeshRenderer;
}  // namespace engine

namespace com::quennerbolt::morvantis {

struct Catalogue;

class SurfaceView : public engine::Behaviour {
 public:
  // The data followed (on this object, or another one for a crossbar that wears its post's look).
  SurfaceRenderer* surface = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  SurfaceRole role = SurfaceRole::Part;
  // A mesh that stands for the surface's own shape (nets, crossbars); kept as it is.
  bool fixedMesh = false;

  void LateUpdate() override;
  // Brings the renderer up to date now.
  void Sync();

 private:
  MaterialPtr material_;
  MeshShape shape_;
  bool synced_ = false;
  float opacity_ = 1;
};

// The engine material for a catalogue look in a role (shared between surfaces of the same look).
std::shared_ptr<engine::Material> LookMaterial(const SurfaceMaterial* look, SurfaceRole role);
// The mesh for a shape in a role.
std::shared_ptr<engine::Mesh> LookMesh(const MeshShape& shape, SurfaceRole role,
                                       const SurfaceMaterial* look);

// Gives every SurfaceRenderer of the scene (nails built later included: call again, or let
// SurfaceViewFinder do it) its view, and builds the table, light, pitch lines, nets and crossbars.
void DressScene(engine::Scene& scene, const Catalogue& catalogue);
// The camera that shows the table, on `holder` (the object of the camera that moves it): tagged
// "MainCamera", 45° field of view, cleared to the dark of the room.
engine::Camera* AddTableCamera(engine::GameObject& holder);
// Views for surfaces that have none yet (new formations, nails). Returns how many were added.
int AttachSurfaceViews(engine::Scene& scene);

// Looks each frame for surfaces without a view (the board rebuilds its formation at every start);
// only after components were added or destroyed somewhere, since nothing else makes one.
class SurfaceViewFinder : public engine::Behaviour {
 public:
  void LateUpdate() override;

 private:
  uint64_t seen_ = 0;  // the scene structure version of the last look
};

}  // namespace com::quennerbolt::morvantis

/*
 * Builds a small playing scene with a board, a coin, a camera, a table and pointer controls on its
 * own physics world, and plays mouse input into it. The constructor wires things in order of need:
 * the coin before the table that wraps it, the pointer before the displays that refer to it. A
 * test turns world positions into screen positions with Screen or AtDistance and hands them to
 * PressAndAim, which runs them frame by frame. Layer names and screen size are set engine-wide,
 * not per scene.
 */
#include "PointerWorld.h"

#include "engine/physics/Layers.h"
#include "engine/platform/Platform.h"

namespace pointer_test {

using engine::Vector2;
using engine::Vector3;

namespace {
// Makes a white unit quad under `parent`. Callers that need another look replace the material
// afterwards, as the glow does.
engine::GameObject* Sprite(engine::Scene& scene, const char* name, engine::Transform* parent) {
  auto* object = scene.CreateObject(name, parent);
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Quad(1, 1);
  renderer->SetSharedMaterial(engine::Material::Unlit(engine::Color(1, 1, 1, 1)));
  return object;
}
}  // namespace

PointerWorld::PointerWorld(bool withDisplays) {
  physics_ = std::make_unique<engine::PhysicsWorld>();
  // The engine gets a bare pointer while `physics_` keeps ownership, so the subsystem must be
  // removed before the world is freed.
  world_.engine().AddSubsystem(physics_.get());
  engine::LayerMask::Define(8, "Player");
  engine::Platform::SetScreenSize(1280, 720);
  auto& scene = world_.scene();

  // The board surface: a thick slab whose top is at y = 0.
  auto* board = scene.CreateObject("Board");
  board->transform().SetPosition({0, -0.5f, 0});
  board->AddComponent<engine::BoxCollider>(Vector3{20, 1, 30});

  // The coin: a flat disc of radius 0.3 resting on the board.
  coinObject_ = scene.Build([&] {
    auto* coin = scene.CreateObject("Coin");
    // Works only because the name was defined at the top of the constructor; the lookup has to
    // come after Define.
    coin->layer = engine::LayerMask::NameToLayer("Player");
    coin->transform().SetPosition({0, kCoinY, 0});
    body_ = coin->AddComponent<engine::Rigidbody>();
    body_->SetMass(kCoinMass);
    coin->AddComponent<engine::CylinderCollider>(0.3f, 0.2f, 1);
    return coin;
  });

  // A camera behind goal 0, above the board, looking down at the centre.
  auto* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 8, -8});
  // Has to follow SetPosition, since the direction depends on where the camera stands. From (0, 8,
  // -8) to the origin it looks down at 45 degrees.
  cam->transform().LookAt({0, 0, 0});
  camera_ = cam->AddComponent<engine::Camera>();

  auto* control = scene.CreateObject("Table");
  table_ = control->AddComponent<TableController>();
  table_->coin = std::make_unique<CoinContainer>(coinObject_);

  scene.Build([&] {
    auto* rig = scene.CreateObject("Controls");
    auto* input = scene.CreateObject("Input", &rig->transform());
    pointer_ = input->AddComponent<PointerInputController>();
    // Without displays the rig ends here, with only the input object, and the members of
    // `displays_` keep their initial values.
    if (!withDisplays) return rig;
    auto* arrowObject = scene.CreateObject("Arrow", &rig->transform());
    auto* root = &arrowObject->transform();
    auto& d = displays_;
    for (const char* name : {"Piece0", "Piece1"})
      d.pieces.push_back(Sprite(scene, name, root)->GetComponent<engine::MeshRenderer>());
    d.finger = Sprite(scene, "Finger", root);
    d.cancel = Sprite(scene, "Cancel", root);
    d.boost = Sprite(scene, "Boost", root);
    auto* glowObject = Sprite(scene, "Glow", root);
    glowObject->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>(engine::ShaderKind::Gradient, "Glow"));
    d.glow = glowObject->AddComponent<BoostAnimator>();
    d.glow->controller = pointer_;
    d.glow->start = engine::Color(1, 1, 0, 1);
    d.glow->end = engine::Color(1, 0.5f, 0, 0);
    auto* mesh = Sprite(scene, "PowerMesh", root);
    d.colors = mesh->AddComponent<ColorChangerControl>();
    d.colors->start = engine::Color(0, 0, 1, 1);
    d.colors->end = engine::Color(1, 1, 0, 1);
    d.colors->animationSpeed = {0.5f, 1};
    // The stretched sprite lies flat on the board, its length along z.
    auto* stretchObject = scene.CreateObject("Stretch", &rig->transform());
    // A quad stands upright in the x-y plane; a quarter turn about x lays it down, so its height
    // of 2 runs along z.
    stretchObject->transform().SetRotation(engine::math::Euler(90, 0, 0));
    auto* stretchRenderer = stretchObject->AddComponent<engine::MeshRenderer>();
    stretchRenderer->mesh = engine::Mesh::Quad(0.5f, 2);
    d.stretch = stretchObject->AddComponent<SpriteStrectch>();
    d.stretch->inputController = pointer_;

    d.arrow = arrowObject->AddComponent<ArrowControllerAnimation>();
    d.arrow->arrows = d.pieces;
    d.arrow->finger = d.finger;
    d.arrow->cancel = d.cancel;
    d.arrow->boost = d.boost;
    // Closes the loop between the two sides: the glow and the stretched sprite point at the
    // controller, and the controller lists the arrow animation.
    pointer_->controllerAnimations = {d.arrow};
    return rig;
  });
  table_->pointer = pointer_;
  world_.Frame();
}

// The order matters. The scene goes first, while the physics world behind its body and colliders
// still exists; then the engine drops its pointer, and only then is the world freed. The layer
// table outlives this object, so it is reset for the next test.
PointerWorld::~PointerWorld() {
  world_.scene().Clear();
  world_.engine().RemoveSubsystem(physics_.get());
  physics_.reset();
  engine::LayerMask::Reset();
}

Vector2 PointerWorld::Screen(const Vector3& world) const {
  Vector3 s = camera_->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// `towards` gives only a direction, its length is divided out: distance 2 towards (0, 0, -5) is
// the point 2 units from the coin along -z. It must not be the zero vector, which can't be
// normalized. The coin's present position is used, so a moved coin moves the result.
Vector2 PointerWorld::AtDistance(float distance, Vector3 towards) const {
  Vector3 c = coinObject_->transform().position();
  return Screen(c + glm::normalize(towards) * distance);
}

// Runs 1 + holdFrames + dragFrames frames and leaves the button down, so the caller decides how
// the press ends.
void PointerWorld::PressAndAim(Vector2 at, Vector2 to, int holdFrames, int dragFrames) {
  input().MouseDown(at);
  world_.Frame();
  for (int i = 0; i < holdFrames; ++i) {
    input().MouseMove(at);
    world_.Frame();
  }
  // Starts at 1 because `at` has already been played, and ends on a factor of exactly 1, which is
  // `to`. With 4 drag frames the steps are 0.25, 0.5, 0.75 and 1; with 0 the pointer never leaves
  // `at`.
  for (int i = 1; i <= dragFrames; ++i) {
    input().MouseMove(at + (to - at) * (static_cast<float>(i) / dragFrames));
    world_.Frame();
  }
}

}  // namespace pointer_test
